/*
 * A fake of the system integration that answers from fields the test sets and records what it was
 * asked. Its futures are already finished when returned, except for a start-at-login change made
 * while holdSet is true, which stays open until releaseSet.
 */
#pragma once

#include "apps/desktop/src/platform/SystemIntegration.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <optional>
#include <vector>

namespace zp::test {

// The promise must be finished before it goes out of scope, because a QPromise destroyed
// unfinished cancels its future.
template <class T> QFuture<T> readyFuture(T value) {
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// Answers as told; with holdSet the start-at-login answer waits until the test releases it.
// Records the addresses handed to the browser, which never opens.
class FakeSystemIntegration : public SystemIntegration {
public:
    std::optional<QString> bootEntry;
    bool setSucceeds = true;
    bool shortcutSucceeds = true;
    bool openSucceeds = false;
    std::vector<QString> opened;
    bool holdSet = false;
    std::vector<bool> setCalls;
    int shortcutCalls = 0;
    std::optional<QPromise<bool>> heldSet;

    QFuture<std::optional<QString>> readLaunchOnBoot() override { return readyFuture(bootEntry); }
    QFuture<bool> setLaunchOnBoot(bool enabled) override {
        setCalls.push_back(enabled);
        if (!holdSet) return readyFuture(setSucceeds);
        // Starts a fresh promise for each held call, so only the latest one can be released.
        heldSet.emplace();
        heldSet->start();
        return heldSet->future();
    }
    QFuture<bool> createDesktopShortcut() override {
        ++shortcutCalls;
        return readyFuture(shortcutSucceeds);
    }
    QFuture<bool> openUrl(const QString& url) override {
        opened.push_back(url);
        return readyFuture(openSucceeds);
    }
    // Needs a held setLaunchOnBoot call first, and works once for it.
    void releaseSet(bool ok) {
        heldSet->addResult(ok);
        heldSet->finish();
    }
};

} // namespace zp::test
