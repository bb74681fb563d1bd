// A generated 1 MB handout in one section (about 8,000 mixed blocks): cutting and parsing it,
// building and laying out the view at 900 px, a jump to the middle and wheel steps from there.
// Times are printed, not checked.
#include "bench/GeneratedHandout.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/learning/LearningHandout.h"
#include "apps/desktop/src/features/learning/LearningMarkdownView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

using namespace zp;

namespace {

double millisOf(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString handout = bench::generatedHandout(1 << 20);

    QElapsedTimer timer;
    timer.start();
    const auto blocks = cutLearningSection(handout, QStringLiteral("Everything"), std::nullopt);
    const double cutMs = millisOf(timer);
    std::printf("handout: %lld bytes, %zu blocks\n", static_cast<long long>(handout.toUtf8().size()),
                blocks ? blocks->size() : 0);
    std::printf("cut and parse: %.1f ms (goal 50 ms)\n", cutMs);

    L10nScope scope(AppLocalizations::en());
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scope.setChild(scroll);
    scope.resize(900, 800);
    timer.restart();
    auto* view = new LearningMarkdownView(*blocks, {});
    std::printf("  blocks built: %.1f ms\n", millisOf(timer));
    scroll->setWidget(view);
    scope.show();
    std::printf("  shown: %.1f ms, viewport %d px\n", millisOf(timer), scroll->viewport()->width());
    QApplication::processEvents();
    std::printf("view built and laid out at 900 px: %.1f ms (goal 300 ms), height %d px\n", millisOf(timer),
                view->height());

    timer.restart();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    scroll->viewport()->repaint();
    std::printf("one scroll frame, a jump to the middle: %.2f ms (goal 16 ms)\n", millisOf(timer));
    QApplication::processEvents();

    // Scrolling on from there, a wheel step (120 px) at a time, with the event loop's turn between
    // frames: the longest frame.
    double longest = 0;
    for (int step = 0; step < 40; ++step) {
        timer.restart();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 120);
        scroll->viewport()->repaint();
        longest = std::max(longest, millisOf(timer));
        QApplication::processEvents();
    }
    std::printf("longest of 40 wheel-step frames: %.2f ms (goal 16 ms)\n", longest);
    return 0;
}
