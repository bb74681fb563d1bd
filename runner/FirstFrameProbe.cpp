#include "runner/FirstFrameProbe.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace zp::runner {

namespace {

class FirstFrameProbe : public QObject {
public:
    explicit FirstFrameProbe(QMainWindow& window) : QObject(&window), window_(&window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || seen_ || !window_) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* content = window_->centralWidget();
        if (!widget || !content || (widget != content && !content->isAncestorOf(widget))) return false;
        seen_ = true;
        // Queued, so the whole frame is painted and flushed before the marker. What the frame
        // queued behind it (cards below the fold, the next tiles) belongs to later frames: it is
        // dropped, or the event loop would still run it before it returns, and the peak memory
        // measured would be that of a later frame.
        QTimer::singleShot(0, [] {
            std::fputs("zenplot.first-frame\n", stdout);
            std::fflush(stdout);
            QCoreApplication::removePostedEvents(nullptr);
            QCoreApplication::exit(0);
        });
        return false;
    }

private:
    QPointer<QMainWindow> window_;
    bool seen_ = false;
};

} // namespace

void quitAfterFirstFrameIfAsked(QMainWindow& window) {
    if (!qEnvironmentVariableIsSet("ZENPLOT_BENCH_QUIT_AFTER_FIRST_FRAME")) return;
    qApp->installEventFilter(new FirstFrameProbe(window));
}

} // namespace zp::runner
