#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zp {

// The save rules a card over the selected day's log follows. The card shows one day log at a
// time; an edit makes it dirty and restarts a 700 ms save; only a dirty card ever writes, so a
// card looked at and left adds nothing to the operation log. A dirty card keeps its values
// when its row changes (its own save, a sync); an untouched one takes the row's values again.
// Before the card takes another day's log a pending edit is written to the day it was made
// for. V is what the card stores, compared as the row holds it.
template <class V> class DayLogEdits {
public:
    static constexpr std::chrono::milliseconds saveDelay{700};

    struct Hooks {
        // The row's values as the card would store them.
        std::function<V(const DayLogData&)> fromRow;
        // The card's values now, as they would be stored.
        std::function<V()> current;
        // Puts values into the fields (edits it causes are not counted).
        std::function<void(const V&)> show;
        std::function<void(DayLogRepository&, const std::string& id, const V&)> write;
        // After each write of an edit: none, or the error's text.
        std::function<void(const std::optional<QString>& error)> written;
    };

    DayLogEdits(QWidget* owner, QString tag, std::shared_ptr<ZenPlotRepositories> repositories, Hooks hooks)
        : owner_(owner), tag_(std::move(tag)), repos_(std::move(repositories)), hooks_(std::move(hooks)),
          timer_(makeUiTimer(owner)) {
        QObject::connect(timer_, &UiTimer::timeout, owner, [this] {
            if (!seededId_) return;
            writeTo(*seededId_);
        });
    }

    // The day log now on display.
    void follow(const DayLogData& row) {
        // A write of this card announces the row again while it runs.
        if (writing_) return;
        if (seededId_ == row.id) {
            if (dirty_) return;
            V stored = hooks_.fromRow(row);
            if (stored == last_) return;
            take(std::move(stored));
            return;
        }
        if (dirty_ && seededId_) flushShowing(*seededId_);
        seededId_ = row.id;
        dirty_ = false;
        take(hooks_.fromRow(row));
    }

    // An edit of the user; edits the card makes while showing values are not counted.
    void edited() {
        if (showing_ || !seededId_) return;
        dirty_ = true;
        timer_->start(saveDelay);
    }

    // Writes a pending edit now; a failure is printed and, while the window shows, shown as a
    // transient message.
    void flush() {
        if (dirty_ && seededId_) flushShowing(*seededId_);
    }
    // Writes a pending edit now; a failure is only printed (the view is going away).
    void flushQuietly() {
        if (!dirty_ || !seededId_) return;
        timer_->stop();
        if (auto error = attempt([&] { writeValues(*seededId_); })) printFailure(tag_, *error);
        writing_ = false;
    }

    // Writes the current values whether or not an edit is pending; the error's text on failure,
    // for the caller to report.
    std::optional<QString> saveNow() {
        if (!seededId_) return std::nullopt;
        timer_->stop();
        auto error = attempt([&] { writeValues(*seededId_); });
        writing_ = false;
        if (!error && hooks_.written) hooks_.written(std::nullopt);
        return error;
    }

    const std::optional<std::string>& seededId() const { return seededId_; }
    bool dirty() const { return dirty_; }
    ZenPlotRepositories& repositories() { return *repos_; }

private:
    void take(V values) {
        last_ = std::move(values);
        showing_ = true;
        hooks_.show(last_);
        showing_ = false;
    }
    void writeValues(const std::string& id) {
        V values = hooks_.current();
        writing_ = true;
        hooks_.write(repos_->dayLog, id, values);
        writing_ = false;
        last_ = std::move(values);
        dirty_ = false;
    }
    void report(const std::optional<QString>& error) {
        writing_ = false;
        if (hooks_.written) hooks_.written(error);
    }
    std::optional<QString> writeTo(const std::string& id) {
        timer_->stop();
        auto error = attempt([&] { writeValues(id); });
        if (error) printFailure(tag_, *error);
        report(error);
        return error;
    }
    void flushShowing(const std::string& id) {
        timer_->stop();
        const auto error = attempt([&] { writeValues(id); });
        if (error) {
            printFailure(tag_, *error);
            // A window that is closing takes no new message.
            if (owner_->window()->isVisible())
                FailureNotice::of(owner_).show(owner_, l10nOf(owner_).timelineWriteFailed(*error));
        }
        report(error);
    }

    QWidget* owner_;
    QString tag_;
    std::shared_ptr<ZenPlotRepositories> repos_;
    Hooks hooks_;
    UiTimer* timer_;
    std::optional<std::string> seededId_;
    V last_{};
    bool dirty_ = false;
    bool showing_ = false;
    bool writing_ = false;
};

} // namespace zp
