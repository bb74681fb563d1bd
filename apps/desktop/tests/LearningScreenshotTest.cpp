// Screenshots of a rendered handout section (the built-in guide and a sample with every block
// kind) in both languages and both themes, drawn by a real X server into the build folder.
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/features/learning/LearningModuleHeader.h"
#include "apps/desktop/src/features/learning/LearningStudyBody.h"
#include "apps/desktop/src/features/learning/LearningTextButton.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Passed by the parent test to expectScreenshots and read back by the child test as its output
// folder. Both sides must use this one name, since an empty value makes the child skip.
const char* const kLearningShotDir = "ZENPLOT_LEARNING_SHOT_DIR";

// Both tests build file names here, so the list the parent expects and the files the child saves
// cannot drift apart: (true, false) gives "en-light".
QString variantOf(bool english, bool dark) {
    return QString("%1-%2").arg(english ? "en" : "zh", dark ? "dark" : "light");
}

// Two adjacent text lines test joining into one paragraph, both "1." and "2)" number an item, and
// the bare ">" puts a gap inside the quote.
const char* kSample = "## Sample\n"
                      "A paragraph with `inline code`, a **bold phrase** and a [link](https://example.org/a).\n"
                      "Its second line stays in the same paragraph.\n"
                      "\n"
                      "### 小标题 Subheading\n"
                      "- 第一项 first item\n"
                      "- a longer second item that wraps onto the next line once the column is narrow enough\n"
                      "1. ordered one\n"
                      "2) ordered two\n"
                      "> A quote line\n"
                      ">\n"
                      "> **after** the gap\n"
                      "![a local figure](figure.png)\n";

} // namespace

TEST(LearningScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    QStringList names;
    for (bool english : {false, true})
        for (bool dark : {false, true})
            names << "handout-" + variantOf(english, dark) + ".png";
    QString out;
    expectScreenshots("learning", kLearningShotDir, "1000x1400x24", "LearningScreenshotChild.*", names, &out);
    // A skip or fatal failure inside expectScreenshots leaves that function but not this one, so
    // it is checked here before `out` is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Equal pictures would mean the theme never reached the drawing. Two files that fail to load
    // also compare equal, as null images, and fail here too.
    EXPECT_NE(QImage(out + "/handout-zh-light.png"), QImage(out + "/handout-zh-dark.png"));
}

// Runs only inside the Xvfb child started above.
TEST(LearningScreenshotChild, SavesTheHandout) {
    const QString out = qEnvironmentVariable(kLearningShotDir);
    if (out.isEmpty()) GTEST_SKIP() << "started by LearningScreenshotTest only";
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            // Declared before the window, so the container outlives the widgets that were built on
            // it. Each of the four variants starts from a new fixture.
            StateFixture f;
            // Serves the sample from memory and passes other paths to the real reader, so the
            // guide still comes from its asset.
            f.container->override(learningBodyFileReaderProvider, LearningBodyFileReader([](const QString& path) {
                                      if (path == "/sample.md") return std::optional<QString>(kSample);
                                      return readLearningBodyFile(path);
                                  }));
            LearningMaterialData guide{};
            guide.id = "guide";
            guide.source = "asset:assets/learning/wenpad_guide.md";
            LearningMaterialData sample{};
            sample.id = "sample";
            sample.source = "/sample.md";
            LearningMaterialData missing{};
            missing.id = "missing";
            missing.source = "asset:assets/learning/missing.md";

            ControlWindow w(l10n, dark, {900, 1360});
            paintPaper(w.window);
            w.column->setContentsMargins(24, 16, 24, 16);
            w.column->setSpacing(16);
            w.add(new LearningModuleHeader(l10n.learningResourcesModuleTitle(), w.body));
            auto* buttons = new QHBoxLayout;
            auto* active = new LearningTextButton(l10n.learningCategoryAll(), w.body);
            active->setActive(true);
            buttons->addWidget(active);
            buttons->addWidget(new LearningTextButton(l10n.learningPlanAdd(), w.body));
            auto* disabled = new LearningTextButton(l10n.learningMarkSectionLearned(), w.body);
            disabled->setEnabled(false);
            buttons->addWidget(disabled);
            buttons->addStretch();
            w.column->addLayout(buttons);
            // The body looks its section up by this title, so the text has to match a heading in
            // the guide.
            w.add(new LearningStudyBody(*f.container, guide, "s4", QStringLiteral("四、日志页与学习：把今天摊开，把输入接住"),
                                        w.body));
            w.add(new LearningStudyBody(*f.container, sample, "s", "Sample", w.body));
            w.add(new LearningStudyBody(*f.container, missing, "s", "Sample", w.body));
            w.show();
            // A failed ASSERT returns from the whole test, so the variants after it save no
            // picture.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            // Lets pending layout and loads finish before the grab; without it the picture could
            // show a half-built page.
            settle();
            ASSERT_TRUE(w.window.grab().toImage().save(out + "/handout-" + variantOf(english, dark) + ".png"));
        }
}
