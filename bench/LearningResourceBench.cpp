// The learning page's resource section over a large library (800 materials in 60 categories):
// building it and its first frame, a frame after a jump to the last card, a change of category
// and a language switch. Times are printed, not checked.
#include "bench/PageBench.h"
#include "apps/desktop/src/features/learning/LearningMaterialCardView.h"
#include "apps/desktop/src/features/learning/LearningResourceSection.h"
#include "apps/desktop/src/features/learning/LearningCategoryStrip.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>
#include <string>
#include <vector>

using namespace zp;
using namespace zp::bench;

int main(int argc, char** argv) {
    OffscreenPageBench bench(argc, argv);
    ProviderContainer& c = bench.container;
    auto& learning = c.read(repositoriesProvider)->learning;
    std::vector<std::string> categories;
    for (int i = 0; i < 60; ++i) categories.push_back(learning.upsertCategory("Shelf " + std::to_string(i)));
    for (int i = 0; i < 800; ++i)
        learning.upsertMaterial(categories[std::size_t(i) % categories.size()], "Material " + std::to_string(i));

    QWidget window;
    AppTheme::install(&window, AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
    auto* scope = new L10nScope(AppLocalizations::zh(), &window);
    (new QVBoxLayout(&window))->addWidget(scope);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    scope->setChild(area);
    window.resize(1200, 900);

    QElapsedTimer timer;
    timer.start();
    auto* section = new LearningResourceSection(c, area);
    area->setWidget(section);
    window.show();
    QApplication::processEvents();
    window.grab();
    std::printf("%d cards, %d tabs: built and first frame %.1f ms\n",
                section->cards()->cardCount(), section->categories()->tabCount(), millisOf(timer));

    timer.restart();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    area->viewport()->repaint();
    std::printf("frame after a jump to the last card: %.2f ms (goal 16 ms)\n", millisOf(timer));

    timer.restart();
    // As a click on the first category's tab does it.
    Q_EMIT section->categories()->chosen(1);
    QApplication::processEvents();
    window.grab();
    std::printf("category chosen, refilled and drawn: %.1f ms (goal 16 ms)\n", millisOf(timer));

    timer.restart();
    scope->setLocalizations(AppLocalizations::en());
    QApplication::processEvents();
    window.grab();
    std::printf("language switch and frame: %.1f ms (goal 16 ms)\n", millisOf(timer));
    return 0;
}
