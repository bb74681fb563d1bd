#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"

#include <QPointer>

#include <functional>
#include <utility>

namespace zp {

// For as long as it lives: the failures of guarded actions below host go to say (a dialog's
// own error line). Detaches on the way out, unless the host went first.
class ScopedFailureNotice : public FailureNotice {
public:
    ScopedFailureNotice(QWidget* host, std::function<void(const QString&)> say) : host_(host), say_(std::move(say)) {
        FailureNotice::attach(host, this);
    }
    ~ScopedFailureNotice() override {
        if (host_) FailureNotice::attach(host_, nullptr);
    }
    ScopedFailureNotice(const ScopedFailureNotice&) = delete;
    ScopedFailureNotice& operator=(const ScopedFailureNotice&) = delete;

    void show(QWidget*, const QString& message) override { say_(message); }

private:
    QPointer<QWidget> host_;
    std::function<void(const QString&)> say_;
};

// A dialog's save: a guarded action whose failure, worded by wording, goes to say. True when
// it went through.
inline bool runShownIn(QWidget* host, const QString& tag, GuardedAction::Wording wording,
                       std::function<void(const QString&)> say, const std::function<void()>& step) {
    ScopedFailureNotice notice(host, std::move(say));
    return GuardedAction(tag, std::move(wording)).run(host, step);
}

} // namespace zp
