#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zp {

class AppLocalizations;

// Runs one step; the error's text when it threw.
template <class F> std::optional<QString> attempt(F&& step) {
    try {
        std::forward<F>(step)();
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Runs one step; what it threw, else null.
template <class F> std::exception_ptr caught(F&& step) {
    try {
        std::forward<F>(step)();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// The exception of type E that error holds, copied; none when it holds another or nothing.
template <class E> std::optional<E> thrownAs(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// Runs the step; what it throws is thrown on as a runtime error with wording(error) as its
// text, so the guarded action around it prints and shows that text.
template <class F, class W> void reworded(F&& step, W&& wording) {
    if (const std::exception_ptr failure = caught(std::forward<F>(step)))
        throw std::runtime_error(std::forward<W>(wording)(failure).toStdString());
}

// The text of what was thrown: what() of a standard exception, else "unknown error".
QString thrownText(const std::exception_ptr& error);

// Prints "<tag> FAIL <error>".
void printFailure(const QString& tag, const QString& error);

// A step with no view to show its failure in (the tray menu, the window buttons): a failure is
// printed with its tag, never thrown into the event loop. True when it went through.
template <class F> bool runLogged(const QString& tag, F&& step) {
    if (auto error = attempt(std::forward<F>(step))) {
        printFailure(tag, *error);
        return false;
    }
    return true;
}

// Where the failure of a user's action is shown to that user. A window that has its own
// host for such messages attaches it; everywhere else the window notice below is used.
class FailureNotice {
public:
    virtual ~FailureNotice() = default;
    virtual void show(QWidget* context, const QString& message) = 0;

    // The notice attached to the context or its nearest ancestor, else the window notice.
    static FailureNotice& of(QWidget* context);
    // Failures below host go to notice from now on (not owned; detach with nullptr).
    static void attach(QWidget* host, FailureNotice* notice);
};

// The fallback: a short-lived line at the bottom of the context's window, in front of the page.
class WindowFailureNotice : public FailureNotice {
public:
    static constexpr std::chrono::milliseconds shownFor{4000};
    static WindowFailureNotice& instance();
    void show(QWidget* context, const QString& message) override;
};

// One action a user starts from a view (a Save, a tick, a drop). run() does its steps; a
// failure is printed with the tag and, while the view still exists, shown to the user; it is
// never thrown into the event loop. A create made through once() is not made again: pressing
// Save a second time after a later step failed goes on with the row the first press made.
class GuardedAction {
public:
    // The shown text for an error's text; "写入失败：" / "Write failed: " and the error by default.
    using Message = std::function<QString(const AppLocalizations& l10n, const QString& error)>;
    // The shown text for what was thrown, where a screen words some errors its own way.
    using Wording = std::function<QString(const AppLocalizations& l10n, const std::exception_ptr& error)>;

    explicit GuardedAction(QString tag, Message message = {});
    GuardedAction(QString tag, Wording wording);

    // True when every step went through.
    bool run(QWidget* context, const std::function<void()>& steps);

    // Inside run: the result of the first create under key that succeeded; create runs only
    // until then.
    template <class T, class F> T once(const QString& key, F&& create) {
        auto it = made_.find(key);
        if (it == made_.end()) it = made_.emplace(key, std::any(T(std::forward<F>(create)()))).first;
        return std::any_cast<T>(it->second);
    }
    bool made(const QString& key) const { return made_.count(key) > 0; }
    // A new draft: creates run again.
    void reset() { made_.clear(); }

private:
    QString tag_;
    Message message_;
    Wording wording_;
    std::map<QString, std::any> made_;
};

} // namespace zp
