/*
 * Runs the steps of a user's action and turns whatever they throw into a printed line and a
 * message on screen. The place for the message is found by walking up from the widget the action
 * started in to the nearest attached notice; with none attached, a line painted over the window's
 * bottom shows it. The attachment and the line are both child objects of the widget they serve, so
 * they are destroyed with it and need no cleanup of their own.
 */
#include "apps/desktop/src/foundation/GuardedAction.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/InkLine.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QDebug>
#include <QEvent>
#include <QTimer>

namespace zp {

namespace {

// Lives as a child of the widget the notice was attached to.
class AttachedNotice : public QObject {
    Q_OBJECT
public:
    AttachedNotice(QObject* parent, FailureNotice* notice) : QObject(parent), notice(notice) {}
    // Null after a detach; the search in of() then goes on to the ancestors.
    FailureNotice* notice;
};

// The window notice's line.
class NoticeLine : public QWidget {
    Q_OBJECT
public:
    explicit NoticeLine(QWidget* window) : QWidget(window), timer_(new QTimer(this)) {
        setObjectName(QStringLiteral("failure-notice"));
        // Clicks go through to the page the line covers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, &QWidget::hide);
        // The line sits in no layout, so it has to watch the window's resizes to place itself
        // again.
        window->installEventFilter(this);
    }
    void say(const QString& text) {
        text_ = text;
        setAccessibleName(text);
        setFont(shellFont(this, ShellFace::ui, 13));
        place();
        show();
        raise();
        update();
        // Starting a running timer restarts it: a second message 3 s after the first stays its
        // full 4 s, until second 7.
        timer_->start(WindowFailureNotice::shownFor);
    }
    QString text() const { return text_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize && isVisible()) place();
        return false;
    }
    void paintEvent(QPaintEvent*) override { paintInkLine(this, text_); }

private:
    void place() { placeInkLine(this, text_); }

    QTimer* timer_;
    QString text_;
};

} // namespace

// The error must not be null, as rethrow_exception requires one; run() calls this only after its
// null check.
QString thrownText(const std::exception_ptr& error) {
    return attempt([&] { std::rethrow_exception(error); }).value_or(QString());
}

void printFailure(const QString& tag, const QString& error) {
    qWarning().noquote() << QStringLiteral("%1 FAIL %2").arg(tag, error);
}

FailureNotice& FailureNotice::of(QWidget* context) {
    // parentWidget() also leads out of a dialog to its parent window, so a dialog without a notice
    // uses the one attached there. A null context skips the loop.
    for (QWidget* w = context; w; w = w->parentWidget())
        if (auto* held = w->findChild<AttachedNotice*>(QString(), Qt::FindDirectChildrenOnly))
            if (held->notice) return *held->notice;
    return WindowFailureNotice::instance();
}

void FailureNotice::attach(QWidget* host, FailureNotice* notice) {
    auto* held = host->findChild<AttachedNotice*>(QString(), Qt::FindDirectChildrenOnly);
    // One holder per host, reused by later calls, so findChild has a single candidate.
    if (!held) held = new AttachedNotice(host, notice);
    held->notice = notice;
}

WindowFailureNotice& WindowFailureNotice::instance() {
    static WindowFailureNotice notice;
    return notice;
}

void WindowFailureNotice::show(QWidget* context, const QString& message) {
    if (!context) return;
    QWidget* window = context->window();
    auto* line = window->findChild<NoticeLine*>(QStringLiteral("failure-notice"), Qt::FindDirectChildrenOnly);
    if (!line) line = new NoticeLine(window);
    line->say(message);
}

GuardedAction::GuardedAction(QString tag, Message message) : tag_(std::move(tag)), message_(std::move(message)) {}
GuardedAction::GuardedAction(QString tag, Wording wording) : tag_(std::move(tag)), wording_(std::move(wording)) {}

bool GuardedAction::run(QWidget* context, const std::function<void()>& steps) {
    // Taken before the steps run, so it turns null if they delete the widget.
    const QPointer<QWidget> view(context);
    const std::exception_ptr failure = caught(steps);
    if (!failure) return true;
    const QString error = thrownText(failure);
    printFailure(tag_, error);
    // The view may have gone while the steps ran (a dialog closed, a page torn down).
    if (view) {
        const AppLocalizations& l10n = l10nOf(view);
        // The wording gets the exception itself and can tell types apart with thrownAs; the
        // message gets only its text.
        const QString shown = wording_   ? wording_(l10n, failure)
                              : message_ ? message_(l10n, error)
                                         : l10n.timelineWriteFailed(error);
        FailureNotice::of(view).show(view, shown);
    }
    return false;
}

} // namespace zp

#include "GuardedAction.moc"
