// The phone reader over the generated 1 MB handout (about 8,000 mixed blocks in one section):
// parsing and picking the section, then building the page and its first paint at 390 x 844.
// Times are printed, not checked.
#include "bench/GeneratedHandout.h"
#include "bench/PageBench.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileLearningReaderPage.h"
#include "apps/desktop/src/phone/MobileReaderBlocks.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "core_data/repositories/LearningRepository.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QVBoxLayout>

#include <cstdio>

using namespace zp;

namespace {

using bench::millisOf;

} // namespace

int main(int argc, char** argv) {
    bench::OffscreenPageBench bench(argc, argv);
    ProviderContainer& container = bench.container;
    const QString handout = zp::bench::generatedHandout(1 << 20);

    // The clock starts once the handout exists, so generating its text is not part of the parsing
    // figure.
    QElapsedTimer timer;
    timer.start();
    const auto pick = pickMobileReaderSection(parseMobileReaderBlocks(handout), QStringLiteral("Everything"));
    std::printf("handout: %lld bytes, %zu blocks in the section\n", static_cast<long long>(handout.toUtf8().size()),
                pick.blocks.size());
    std::printf("parse and pick: %.1f ms\n", millisOf(timer));

    // The page is given only a material's id and a section title, so the text reaches it through
    // storage: the handout goes into the bench's temporary folder and the material is marked as
    // downloaded at that path.
    const std::filesystem::path file = std::filesystem::path(bench.dir.path().toStdString()) / "handout.md";
    QFile out(QString::fromStdString(file.string()));
    out.open(QIODevice::WriteOnly);
    out.write(handout.toUtf8());
    // Closing flushes what QFile still buffers, so the whole handout is on disk before the page is
    // built.
    out.close();
    LearningRepository* learning = container.read(learningRepositoryProvider);
    const std::string material = learning->upsertMaterial(learning->upsertCategory("Course"), "Course");
    learning->markDownloaded(material, file.string());

    bench::PhoneWindow phone;
    auto* host = new QWidget;
    // The window is shown with an empty host before the clock restarts, which keeps the cost of
    // opening it out of the reader's figure.
    phone.show(host);
    timer.restart();
    auto* page = new MobileLearningReaderPage(container, material, QStringLiteral("Everything"), host);
    // A child created under a parent that is already visible stays hidden until it is shown
    // itself.
    page->show();
    (void)page->grab();
    std::printf("reader, read, parse, build and first paint: %.1f ms (goal < 200)\n", millisOf(timer));
    return 0;
}
