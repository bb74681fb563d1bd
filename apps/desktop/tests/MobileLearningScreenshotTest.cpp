// Pictures of the phone's learning tab, a plan's sections sheet and the handout reader in a
// 390 × 844 frame, both languages, light and dark, drawn by a real X server into the build
// folder; nothing is compared.
#include "apps/desktop/src/phone/MobileLearningReaderPage.h"
#include "apps/desktop/src/phone/MobileLearningSectionsSheet.h"
#include "apps/desktop/src/phone/MobileLearningTab.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;
namespace fs = std::filesystem;

namespace {

// The parent test passes this name to expectScreenshots and the child reads its output folder from
// it. When it is unset, the child skips instead of drawing.
const char* const kShotDirVariable = "ZENPLOT_MOBILE_LEARNING_SHOT_DIR";

// Ids of the verbs plan and its material, which the sections sheet and the reader are opened with.
// The poems ids stay inside seed.
struct Seeded {
    std::string plan;
    std::string material;
};

// Fills the repository with two materials and a plan for each, with texts in the picture's
// language. The order is fixed by the ids: sections and plans need the material's id, and marking
// a section done needs the plan's id and a section id read back from storage.
Seeded seed(MobileFixture& f, bool english) {
    auto& learning = f.repos().learning;
    const auto pick = [english](const char* en, const char* zh) { return std::string(english ? en : zh); };
    const std::string category = learning.upsertCategory(pick("Reading list", "阅读清单"));
    const std::string verbs = learning.upsertMaterial(category, pick("Spanish verbs, the irregular ones", "西班牙语不规则动词"));
    learning.replaceSections(verbs, {{pick("Ser and estar (1/2)", "Ser 与 estar（1/2）"), 25},
                                     {pick("Ser and estar (2/2)", "Ser 与 estar（2/2）"), 20},
                                     {pick("Ir and venir", "Ir 与 venir"), 15}});
    const std::string poems = learning.upsertMaterial(category, pick("Tang poems", "唐诗三百首"));
    learning.replaceSections(poems, {{pick("Li Bai", "李白"), 30}});
    // Bit 0 of the mask is Monday and bit 6 Sunday, so 127 (all seven bits) studies daily and 31
    // (the low five) Monday to Friday. The start day is the Monday before the fixture's date.
    const std::string p1 = learning.createPlan({.dailyMinutes = 30, .materialId = verbs, .startDay = "2025-03-03", .weekdayMask = 127});
    learning.createPlan({.dailyMinutes = 20, .materialId = poems, .startDay = "2025-03-03", .weekdayMask = 31});
    std::vector<LearningSectionData> sections;
    // Reads the generated section ids back. The callback must have run by the time watchSections
    // returns, because sections is indexed on the next line.
    auto handle = learning.watchSections(verbs, [&sections](const auto& r) { sections = r; });
    // One section is done on the fixture's own day and one the day before, so 25 + 20 = 45 of the
    // 60 minutes are finished and the 15-minute section stays open.
    learning.markSectionDone(p1, sections[0].id, "2025-03-04");
    learning.markSectionDone(p1, sections[1].id, "2025-03-03");
    learning.setFavorite(poems, true);
    const fs::path file = f.dir.path() / "learning_downloads" / "learning" / "verbs.md";
    // QFile does not create missing folders, so opening the file would fail without this.
    fs::create_directories(file.parent_path());
    QFile out(QString::fromStdString(file.string()));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // The text mixes three heading levels, emphasis, bullets, a numbered item, a quote and a code
    // block, to give the reader picture something of each.
    out.write(english ? "# Spanish verbs\n## Ser and estar\nBoth mean *to be*; the difference is lasting or passing.\n"
                        "### Ser\n- identity: soy Ana\n- origin: es de Lima\n1. time: son las tres\n"
                        "> Ser is what you are, estar is how you are.\n```\nyo soy / yo estoy\n```\n## Ir and venir\nLater.\n"
                      : "# 西班牙语动词\n## Ser 与 estar\n两者都是“是”；区别在于长久还是一时。\n"
                        "### Ser\n- 身份：soy Ana\n- 来自：es de Lima\n1. 时间：son las tres\n"
                        "> Ser 说你是什么，estar 说你怎么样。\n```\nyo soy / yo estoy\n```\n## Ir 与 venir\n稍后。\n");
    // Closing flushes the buffered text, so the whole handout is on disk before its path is
    // recorded.
    out.close();
    learning.markDownloaded(verbs, file.string());
    return {p1, verbs};
}

// A failed ASSERT leaves only this helper, not the test that called it. That is why callers check
// HasFatalFailure after each picture.
void shoot(QWidget& widget, const QString& file) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    settle();
    ASSERT_TRUE(widget.grab().toImage().save(file));
}

} // namespace

TEST(MobileLearningScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    // 2 languages × 3 kinds × 2 modes give 12 names, such as mobile-learning-tab-light-zh.png.
    // They must match the paths the child puts together.
    for (const char* lang : {"zh", "en"})
        for (const char* kind : {"tab", "sections", "reader"})
            for (const char* mode : {"light", "dark"}) names << QString("mobile-learning-%1-%2-%3.png").arg(kind, mode, lang);
    expectScreenshots("mobile-learning", kShotDirVariable, "1280x1000x24", "MobileLearningScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(MobileLearningScreenshotChild, SavesTheTabSheetAndReader) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by MobileLearningScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true}) {
        const QString lang = english ? "en" : "zh";
        for (bool dark : {false, true}) {
            const QString mode = dark ? "dark" : "light";
            // A new fixture for each language and mode keeps records, theme and widgets of one
            // round out of the next.
            MobileFixture f(localMillis(2025, 3, 4, 10, 20), english ? AppLocalizations::en() : AppLocalizations::zh());
            // The dark theme is installed before the tab and sheets are built, so they are created
            // under it.
            if (dark)
                AppTheme::install(&f.window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
            const Seeded s = seed(f, english);
            paintPaper(f.window.window);
            f.window.column->setContentsMargins(0, 0, 0, 0);
            f.window.column->addWidget(new MobileLearningTab(f.container, f.window.body), 1);
            f.window.show();
            shoot(f.window.window, out + "/mobile-learning-tab-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;

            auto* sheet = new MobileLearningSectionsSheet(f.container, s.plan, s.material,
                                                          QString::fromStdString(english ? "Spanish verbs, the irregular ones"
                                                                                         : "西班牙语不规则动词"),
                                                          f.window.body);
            // The sheet is grabbed by itself, so this size is the size of its picture: full phone
            // width, but lower than the 844 frame.
            sheet->resize(390, 620);
            sheet->show();
            shoot(*sheet, out + "/mobile-learning-sections-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
            sheet->close();

            auto* reader = new MobileLearningReaderPage(f.container, s.material,
                                                        QString::fromUtf8(english ? "Ser and estar (1/2)" : "Ser 与 estar（1/2）"),
                                                        f.window.body);
            reader->resize(390, 844);
            reader->show();
            shoot(*reader, out + "/mobile-learning-reader-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
            reader->close();
            // Lets the closed pages finish their pending work before the fixture is destroyed at
            // the end of this round.
            settle();
        }
    }
}
