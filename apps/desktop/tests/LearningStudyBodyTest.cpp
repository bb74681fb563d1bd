/*
 * Checks how a handout section is found, loaded and drawn. A study body asks a loader for the
 * section with a given title, then shows the Markdown or a message with an optional retry, and
 * drops news from any load but the newest. The file reader and loader are replaced through the
 * provider container, so a test decides what is read and when it finishes. The Markdown view is
 * tested by itself for block spacing, for laying out only the blocks near the screen while the
 * reader's place holds, and for which image addresses it may fetch.
 */
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/features/learning/LearningModuleHeader.h"
#include "apps/desktop/src/features/learning/LearningMarkdownView.h"
#include "apps/desktop/src/features/learning/LearningStudyBody.h"
#include "apps/desktop/src/features/learning/LearningTextButton.h"
#include "apps/desktop/tests/LearningTestSupport.h"
#include "apps/desktop/tests/StateFixture.h"
#include "tests/support/AwaitFuture.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QFuture>

#include <gtest/gtest.h>

using namespace zp;
using Kind = LearningStudyBodyFailureKind;

namespace {

LearningMaterialData material(std::optional<std::string> source) { return test::handoutMaterial(std::move(source)); }

struct BodyFixture : ::testing::Test {
    test::StateFixture f;
    ProviderContainer& c = *f.container;
    L10nScope scope{AppLocalizations::en()};
    // Stands in for the disk. A path that is not a key reads as a missing file, and the last
    // heading has no text under it, which gives the empty-section outcome.
    std::map<QString, QString> files{{"/h.md", "## Verbs\nrun **fast**\n## Empty\n"}};

    BodyFixture() {
        // The reader looks into `files` on each call, so a test can add or remove a file after the
        // body has been made and see whether it reads again.
        c.override(learningBodyFileReaderProvider, LearningBodyFileReader([this](const QString& p) {
                       auto it = files.find(p);
                       return it == files.end() ? std::optional<QString>() : std::optional<QString>(it->second);
                   }));
    }
    LearningStudyBody* body(std::optional<LearningMaterialData> m, const QString& title) {
        auto* b = new LearningStudyBody(c, std::move(m), "s1", title, &scope);
        scope.setChild(b);
        return b;
    }
    static QString messageOf(QWidget* b) {
        // Lets a finished load replace the content before the label is looked up.
        QApplication::processEvents();
        // The content a load replaced is hidden at once and deleted later.
        for (auto* label : b->findChildren<QLabel*>())
            if (!label->parentWidget()->isHidden()) return label->text();
        return {};
    }
    static QWidget* retryOf(QWidget* b) {
        // Filters as messageOf() does, since a replaced retry button can still be in the tree
        // until its deletion runs.
        for (auto* w : b->findChildren<QWidget*>(QStringLiteral("learning-study-body-retry")))
            if (!w->parentWidget()->isHidden()) return w;
        return nullptr;
    }
};

} // namespace

TEST_F(BodyFixture, ShowsEachOutcomeInBothLanguages) {
    struct Case {
        std::optional<LearningMaterialData> material;
        QString title;
        QString en, zh;
        bool retry;
    };
    // Only a missing file offers a retry, as trying again cannot help a title that is not there or
    // an empty section. An empty source and no material at all give the same message.
    const std::vector<Case> cases = {
        {material("/h.md"), "Nope", "This section is not in the handout", "讲义里找不到这一节", false},
        {material("/h.md"), "Empty", "This section has no text yet", "这一节还没有正文", false},
        {material("asset:assets/learning/none.md"), "Verbs", "Handout file not found; download it first",
         "本机找不到讲义文件，请先下载", true},
        {material(""), "Verbs", "This material has no handout file", "这条资料还没有讲义文件", false},
        {std::nullopt, "Verbs", "This material has no handout file", "这条资料还没有讲义文件", false},
    };
    for (const auto& c : cases) {
        scope.setLocalizations(AppLocalizations::en());
        auto* b = body(c.material, c.title);
        EXPECT_EQ(messageOf(b), c.en);
        EXPECT_EQ(retryOf(b) != nullptr, c.retry) << c.en.toStdString();
        if (c.retry) {
            // The cast is unchecked and relies on the widget of that name being a button.
            EXPECT_EQ(static_cast<QAbstractButton*>(retryOf(b))->text(), "Retry");
        }
        // The same body is relabelled in place. The retry button is looked up again because a
        // change of language may replace the content.
        scope.setLocalizations(AppLocalizations::zh());
        EXPECT_EQ(messageOf(b), c.zh);
        if (c.retry) {
            EXPECT_EQ(static_cast<QAbstractButton*>(retryOf(b))->text(), "重试");
        }
    }
}

TEST_F(BodyFixture, RetryAndNewFieldsLoadAgain) {
    auto* b = body(material("asset:assets/learning/none.md"), "Verbs");
    // Put under the same path before the click, so the retry finds what the first load did not.
    files["asset:assets/learning/none.md"] = "## Verbs\nnow here";
    QTest::mouseClick(retryOf(b), Qt::LeftButton);
    ASSERT_TRUE(b->result() && b->result()->isLoaded());
    EXPECT_TRUE(b->findChild<LearningMarkdownView*>("learning-study-body-markdown"));

    // The same fields again: no new read.
    files.clear();
    b->setFields(material("asset:assets/learning/none.md"), "s1", "Verbs");
    EXPECT_TRUE(b->result()->isLoaded());
    // A new downloaded copy: read again.
    auto changed = material("asset:assets/learning/none.md");
    changed.downloadedPath = "/copy.md";
    b->setFields(changed, "s1", "Verbs");
    // The copy's path is not in `files`, so this failure proves that the changed field caused a
    // read.
    EXPECT_EQ(b->result()->failure, Kind::fileMissing);
}

TEST_F(BodyFixture, OnlyTheNewestLoadIsShown) {
    std::vector<std::shared_ptr<QPromise<LearningStudyBodyResult>>> pending;
    std::vector<LearningPhaseCallback> phases;
    // Hands out futures that stay unfinished until the test completes them, so it can choose the
    // order of the answers. It must be in place before the body is made, which starts its first
    // load at once.
    c.override(learningSectionBodyLoaderProvider,
               LearningSectionBodyLoader([&](const auto&, const QString&, const LearningPhaseCallback& onPhase) {
                   auto p = std::make_shared<QPromise<LearningStudyBodyResult>>();
                   p->start();
                   // The promises are kept because one destroyed unfinished would cancel its
                   // future.
                   pending.push_back(p);
                   phases.push_back(onPhase);
                   return p->future();
               }));
    auto* b = body(material("/h.md"), "Verbs");
    phases[0](LearningStudyBodyPhase::downloading);
    EXPECT_EQ(messageOf(b), "Downloading handout…");
    b->reload();
    EXPECT_EQ(messageOf(b), "Loading handout…");
    phases[0](LearningStudyBodyPhase::downloading); // the old load's news is dropped
    EXPECT_EQ(b->phase(), LearningStudyBodyPhase::loading);

    // The newer load answers first and the older one last. If the last answer to arrive won, the
    // result below would be downloadFailed.
    pending[1]->addResult(LearningStudyBodyResult::failed(Kind::noMatch));
    pending[1]->finish();
    pending[0]->addResult(LearningStudyBodyResult::failed(Kind::downloadFailed));
    pending[0]->finish();
    QApplication::processEvents();
    ASSERT_TRUE(b->result());
    EXPECT_EQ(b->result()->failure, Kind::noMatch);
}

TEST(LearningMarkdownViewTest, KeysBlocksAndSpacesThemOut) {
    // Gives blocks 0 and 1 as paragraphs, 2 and 3 as headings and 4 as a paragraph. The gap
    // depends on the block and the one before it, and the first has none.
    const auto blocks = parseLearningMarkdown("para\n\nsecond\n# Big\n## Mid\nafter\n- a\n- b\n> q");
    EXPECT_EQ(LearningMarkdownView::gapAbove(blocks, 0), 0);
    EXPECT_EQ(LearningMarkdownView::gapAbove(blocks, 1), 12);
    EXPECT_EQ(LearningMarkdownView::gapAbove(blocks, 2), 36);
    // A heading right under another heading gets 40.
    EXPECT_EQ(LearningMarkdownView::gapAbove(blocks, 3), 12 + 8 + 20);
    EXPECT_EQ(LearningMarkdownView::gapAbove(blocks, 4), 18);
    L10nScope scope;
    auto* view = new LearningMarkdownView(blocks, {});
    scope.setChild(view);
    scope.resize(900, 800);
    scope.show();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(view->blockIndexOf(QStringLiteral("md-block-%1").arg(i)), static_cast<int>(i));
        EXPECT_GT(view->blockRect(i).height(), 0) << i;
    }
    // An index past the end and a number with a leading zero are both refused, so each block
    // answers to one key.
    EXPECT_EQ(view->blockIndexOf(QStringLiteral("md-block-%1").arg(blocks.size())), -1);
    EXPECT_EQ(view->blockIndexOf("md-block-01"), -1);
    const int y1 = view->blockRect(1).top();
    const int bottom0 = view->blockRect(0).bottom();
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a block ending in
    // row 19 and the next starting at 32 are 12 apart.
    EXPECT_EQ(y1 - bottom0 - 1, 12);
    EXPECT_EQ(view->height(), view->blockRect(blocks.size() - 1).bottom() + 1);
}

TEST(LearningMarkdownViewTest, LaysOutOnlyNearTheScreenAndKeepsTheReaderInPlace) {
    // Wide characters and inline markers make the rough heights of far blocks wrong on purpose.
    QString text;
    // Every seventh round adds a heading, and the paragraphs repeat their text one to nine times,
    // so heights vary.
    for (int i = 0; i < 600; ++i) {
        text += i % 7 == 0 ? QStringLiteral("## Part %1\n").arg(i) : QString();
        text += QStringLiteral("**粗体** `code` 词语 ").repeated(1 + i % 9) + QStringLiteral("\n\n");
    }
    const auto blocks = parseLearningMarkdown(text);
    L10nScope scope;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* view = new LearningMarkdownView(blocks, {});
    scroll->setWidget(view);
    scope.setChild(scroll);
    scope.resize(600, 400);
    scope.show();
    QApplication::processEvents();
    ASSERT_GT(blocks.size(), 600u);
    EXPECT_GT(view->laidOutBlocks(), 0u);
    // The window is 400 high, so far fewer than the 600 or more blocks need a real layout.
    EXPECT_LT(view->laidOutBlocks(), 80u);

    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    const int heightBefore = view->height();
    // The block after the one at the top edge serves as the mark; its distance to the scroll
    // position is compared after each step.
    const std::size_t anchor = view->blockIndexAt(bar->value()) + 1;
    const int offset = view->blockRect(anchor).top() - bar->value();
    // Upwards into blocks only estimated so far: they are laid out, and the block that was at the
    // top moves down by the scroll step alone.
    for (int step = 1; step <= 3; ++step) {
        bar->setValue(bar->value() - 150);
        QApplication::processEvents();
        // Both values are read again, so the view may shift the scroll value to make up for
        // corrected heights. On screen the block must still move by 150 per step, 450 after three.
        EXPECT_EQ(view->blockRect(anchor).top() - bar->value(), offset + 150 * step) << step;
    }
    // Estimates were replaced by real heights, so the total had to change; otherwise the steps
    // above would have tested nothing.
    EXPECT_NE(view->height(), heightBefore);
    EXPECT_LT(view->laidOutBlocks(), 150u);
    // The scroll area is as tall as the blocks are, once every one of them is laid out.
    for (std::size_t i = 0; i < blocks.size(); ++i) view->blockRect(i);
    QApplication::processEvents();
    // Each blockRect() call lays its block out, so no estimate is left in the total.
    EXPECT_EQ(view->height(), view->blockRect(blocks.size() - 1).bottom() + 1);
}

TEST(LearningMarkdownViewTest, ImagesOnlyFromPublicHttpsHosts) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    std::vector<QString> requested;
    LearningImageFetch fetch;
    // Answers without a real lookup. One host name leads to a private address, so it can be
    // refused only after it is resolved, not by its spelling.
    fetch.resolve = [](const QString& host) {
        QList<QHostAddress> a{QHostAddress(host == "lan.example" ? "192.168.1.2" : "93.184.216.34")};
        return QtFuture::makeReadyFuture(a);
    };
    fetch.get = [&](const QUrl& url, HttpGetOptions options) {
        requested.push_back(url.toString());
        // The body limit is 5 MiB, 5 × 1,048,576 bytes.
        EXPECT_EQ(options.maxBodyBytes, 5 << 20);
        HttpGetResult r;
        r.status = 200;
        r.body = png;
        return QtFuture::makeReadyFuture(r);
    };
    const std::vector<std::pair<QString, bool>> cases = {
        {"http://example.org/p.png", false},  {"https://127.0.0.1/p.png", false}, {"https://10.0.0.1/p.png", false},
        {"https://[::1]/p.png", false},       {"https://[fd00::1]/p.png", false}, {"https://lan.example/p.png", false},
        {"https://example.org/p.png", true},
    };
    for (const auto& [url, shown] : cases) {
        // At 556 the 40 × 20 picture keeps its size. At 56 it has 30 left beside the indent, so it
        // shrinks to 30 × 15.
        for (int width : {56, 556}) {
            requested.clear();
            L10nScope scope(AppLocalizations::en());
            auto* view = new LearningMarkdownView(parseLearningMarkdown("![](" + url + ")"), fetch);
            scope.setChild(view);
            scope.resize(width, 200);
            scope.show();
            // A picture needs two steps, resolve and then get, so events are run twice.
            QApplication::processEvents();
            QApplication::processEvents();
            // The picture scaled down to the room beside the indent, never up; else the label.
            const int pictureHeight = width == 56 ? 15 : 20;
            // Checks both ways: an allowed picture must have exactly this height and a refused one
            // must not, as the label stands in its place.
            EXPECT_EQ(view->blockRect(0).height() == pictureHeight, shown) << url.toStdString();
            // A refused address must cause no request at all, not merely leave the picture
            // undrawn.
            EXPECT_EQ(requested.size(), shown ? 1u : 0u) << url.toStdString();
        }
    }
}

TEST(LearningStylesTest, ActiveInactiveAndDisabled) {
    QWidget host;
    const ThemeTokens& t = ThemeTokens::of(&host);
    const auto active = learningTextButtonStyle(&host, true);
    const auto idle = learningTextButtonStyle(&host);
    EXPECT_EQ(active.background, t.selectedFill);
    EXPECT_EQ(active.font.weight(), QFont::DemiBold);
    EXPECT_EQ(active.text, t.ink);
    // Zero alpha: an idle button lets what lies behind it show through.
    EXPECT_EQ(idle.background.alpha(), 0);
    EXPECT_EQ(idle.font.weight(), QFont::Medium);
    EXPECT_EQ(idle.text, t.ink2);
    EXPECT_EQ(active.disabledText, t.faint);
    EXPECT_EQ(idle.disabledText, t.faint);

    LearningModuleHeader header("Learning Resources");
    // QFont stores letter spacing in steps of 1/64, so 1.2 does not come back exactly.
    EXPECT_NEAR(header.titleFont().letterSpacing(), 1.2, 0.02);
    EXPECT_EQ(header.titleFont().weight(), QFont::DemiBold);
}
