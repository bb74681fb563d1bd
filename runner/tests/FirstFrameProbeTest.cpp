#include "runner/FirstFrameProbe.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A page that, like the program's pages, queues more building behind its first paint.
class QueuingPage : public QWidget {
public:
    bool queuedWorkRan = false;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        if (paints++ > 0) return;
        QTimer::singleShot(0, this, [this] { queuedWorkRan = true; });
    }
};

} // namespace

// The start-up benchmark measures the program up to its first frame: the quit comes after that
// frame, and what the frame queued for later frames does not run before it.
TEST(FirstFrameProbeTest, QuitsAfterTheFirstFrameWithoutRunningWorkQueuedBehindIt) {
    qputenv("ZENPLOT_BENCH_QUIT_AFTER_FIRST_FRAME", "1");
    QMainWindow window;
    auto* page = new QueuingPage;
    window.setCentralWidget(page);
    zp::runner::quitAfterFirstFrameIfAsked(window);
    qunsetenv("ZENPLOT_BENCH_QUIT_AFTER_FIRST_FRAME");
    window.resize(400, 300);
    window.show();
    // Ends the loop if the probe never does.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(page->paints, 1);
    EXPECT_FALSE(page->queuedWorkRan);
}
