// Pages hosted under a theme root and a language scope, started light and Chinese, then switched
// to dark and English while they stay built: what they paint must follow.
#include "apps/desktop/src/app/RootTheme.h"
#include "apps/desktop/src/shell/ShellHost.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/features/habits/HabitsPage.h"
#include "apps/desktop/src/features/learning/LearningListProviders.h"
#include "apps/desktop/src/features/learning/LearningMaterialCardView.h"
#include "apps/desktop/src/features/learning/LearningPage.h"
#include "apps/desktop/src/features/learning/LearningRailPanels.h"
#include "apps/desktop/src/features/todos/TodoPoolPage.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/features/learning/LearningMarkdownView.h"
#include "apps/desktop/src/features/learning/LearningRowList.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/HabitsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "apps/desktop/tests/ShellTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

AppTheme themeOf(bool dark) {
    return dark ? AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink)
                : AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink);
}

// A window as the app builds its root: a text scale, a theme that blends on a switch, a scope.
struct LiveHost {
    QWidget window;
    L10nScope* scope;
    QWidget* body;
    QVBoxLayout* column;
    RootTheme* theme;

    explicit LiveHost(QSize size = {1440, 900}, double textScale = 1.0) {
        setTextScale(&window, textScale);
        theme = new RootTheme(&window, textScale);
        theme->apply(themeOf(false), false);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        scope = new L10nScope(AppLocalizations::zh(), &window);
        outer->addWidget(scope);
        body = new QWidget;
        column = new QVBoxLayout(body);
        column->setContentsMargins(24, 16, 24, 16);
        scope->setChild(body);
        paintPaper(window);
        window.resize(size);
    }
    template <class W> W* add(W* widget, int stretch = 0) {
        column->addWidget(widget, stretch);
        return widget;
    }
    void show() {
        window.show();
        settle();
    }
    // As Settings does it: the theme blends, its first step with the new palette over the old
    // colours, its last with only the colours new.
    void switchTheme() {
        theme->apply(themeOf(true), true);
        settle();
        theme->apply(themeOf(true), false); // the blend's last step, without waiting for it
        paintPaper(window);
        settle();
        settle();
    }
    void switchLanguage() {
        scope->setLocalizations(AppLocalizations::en());
        settle();
        settle();
    }
    void switchLive() {
        switchTheme();
        switchLanguage();
    }
    // With ZENPLOT_LIVE_SHOT_DIR set, the window as a picture to look at.
    void save(const QString& name) {
        const QString dir = qEnvironmentVariable("ZENPLOT_LIVE_SHOT_DIR");
        if (!dir.isEmpty()) window.grab().toImage().save(dir + "/" + name + ".png");
    }
    const ThemeTokens& tokens() { return ThemeTokens::of(&window); }

    // The widget as it shows inside the window, backgrounds of its ancestors included.
    QImage shot(const QWidget* w) { return shot(w, w->rect()); }
    // A part of the widget, such as a painted row.
    QImage shot(const QWidget* w, const QRect& part) {
        return window.grab(QRect(w->mapTo(&window, part.topLeft()), part.size())).toImage();
    }
};

// The most frequent colour of a picture (its background) and how far its lightest and darkest
// pixels stand from it.
struct Look {
    QColor background;
    int lighter = 0;
    int darker = 0;
};

Look lookOf(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    Look look{QColor(most)};
    const int base = look.background.lightness();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int l = QColor(it.key()).lightness();
        look.lighter = std::max(look.lighter, l - base);
        look.darker = std::max(look.darker, base - l);
    }
    return look;
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Readable on the dark paper: light text over a dark background.
void expectLightOnDark(LiveHost& host, const QWidget* w, const QRect& part, const char* what) {
    ASSERT_TRUE(w) << what;
    ASSERT_FALSE(part.isEmpty()) << what;
    const Look look = lookOf(host.shot(w, part));
    EXPECT_LT(look.background.lightness(), 90) << what << " background " << look.background.name().toStdString();
    EXPECT_GT(look.lighter, 90) << what << " has no light text";
}
void expectLightOnDark(LiveHost& host, const QWidget* w, const char* what) {
    ASSERT_TRUE(w) << what;
    expectLightOnDark(host, w, w->rect(), what);
}

// The keyed widget; a test whose widget is missing fails there rather than reading a null.
template <class W = QWidget> W* key(QWidget* root, const QString& name) {
    W* found = root->findChild<W*>(name);
    if (!found) throw std::runtime_error("no widget keyed " + name.toStdString());
    return found;
}

} // namespace

TEST(LiveSwitchTest, ThePoolPageTakesTheDarkThemeAndEnglish) {
    HabitFixture f;
    f.container.set(selectedDateProvider, std::string("2025-06-01"));
    f.repos().todo.create("Write the report", std::nullopt, std::nullopt, std::nullopt);
    LiveHost host;
    auto* page = host.add(new TodoPoolPage(f.container, host.body), 1);
    host.show();
    const AppLocalizations& zh = AppLocalizations::zh();
    const AppLocalizations& en = AppLocalizations::en();
    ASSERT_EQ(key<QLabel>(page, "todo-pool-title")->text(), zh.poolTitle());
    const Look before = lookOf(host.shot(key(page, "todo-new-form")));
    EXPECT_GT(before.background.lightness(), 180);

    host.save("pool-light-zh");
    host.switchTheme();
    host.save("pool-dark-zh");
    expectLightOnDark(host, key(page, "todo-pool-title"), "pool title");
    expectLightOnDark(host, key(page, "recurring-section-title"), "recurring title");
    // The form and the recurring box are cards of the dark theme, not the light one.
    for (const char* box : {"todo-new-form", "recurring-section"}) {
        const Look look = lookOf(host.shot(key(page, box)));
        EXPECT_LT(distance(look.background, host.tokens().card), 12) << box << look.background.name().toStdString();
    }
    const Look field = lookOf(host.shot(key(page, "todo-new-title")));
    EXPECT_LT(distance(field.background, host.tokens().sunken), 12) << field.background.name().toStdString();

    host.switchLanguage();
    host.save("pool-dark-en");
    EXPECT_EQ(key<QLabel>(page, "todo-pool-title")->text(), en.poolTitle());
    EXPECT_TRUE(key<QLabel>(page, "todo-pool-summary")->text().contains(en.poolPullInto()));
    EXPECT_EQ(key<QLineEdit>(page, "todo-new-title")->placeholderText(), en.poolTitleHint());
    EXPECT_EQ(key<QAbstractButton>(page, "todo-new-submit")->text(), en.poolConfirm());
    EXPECT_EQ(key<ChipButton>(page, "todo-new-urgent-urgent")->option().label, en.poolUrgent());
    EXPECT_EQ(key<QLabel>(page, "recurring-section-title")->text(), en.recurringSectionTitle());
    expectLightOnDark(host, key(page, "todo-pool-title"), "pool title in English");
}

// The habits page makes its rows with the theme's colours; made on the blend's first step they
// kept the light ink over the dark paper (and the other way), so the names were near invisible.
TEST(LiveSwitchTest, TheHabitsPageRowsTakeTheColoursTheBlendEndsWith) {
    HabitFixture f;
    f.container.set(selectedDateProvider, std::string("2025-03-04"));
    f.habit("Read");
    LiveHost host;
    auto* page = host.add(new HabitsPage(f.container, host.body), 1);
    host.show();
    host.switchTheme();
    QLabel* name = nullptr;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->objectName().startsWith("habits-page-name-") && label->isVisible()) name = label;
    ASSERT_TRUE(name);
    EXPECT_EQ(name->palette().color(QPalette::WindowText), host.tokens().ink);
    expectLightOnDark(host, name, "habit name");
}

TEST(LiveSwitchTest, SectionCardsAndReviewFieldsTakeTheDarkTheme) {
    LiveHost host({900, 500});
    auto* field = new ReviewTextField(QStringLiteral("review-field"), 3, nullptr);
    auto* card = host.add(new SectionCard(QStringLiteral("复盘"), QStringLiteral("今天"), field, host.body));
    host.column->addStretch(1);
    host.show();
    host.switchTheme();
    expectLightOnDark(host, card->titleLabel(), "card title");
    const QColor base = lookOf(host.shot(field)).background;
    EXPECT_LT(distance(base, host.tokens().card), 12) << base.name().toStdString();
    EXPECT_EQ(field->palette().color(QPalette::Text), host.tokens().ink);
}

TEST(LiveSwitchTest, ADisabledFilledButtonLooksDisabledInBothThemes) {
    for (bool dark : {false, true}) {
        ControlWindow w(AppLocalizations::zh(), dark, {400, 200});
        auto* on = w.add(new DialogButton("on", "确定", DialogButton::Look::filled, w.body));
        auto* off = w.add(new DialogButton("off", "确定", DialogButton::Look::filled, w.body));
        off->setEnabled(false);
        w.show();
        const ThemeTokens& t = ThemeTokens::of(on);
        EXPECT_EQ(off->labelColor(), t.faint);
        const QColor onFill = lookOf(on->grab().toImage()).background;
        const QColor offFill = lookOf(off->grab().toImage()).background;
        EXPECT_LT(distance(onFill, t.ink), 12) << dark;
        EXPECT_LT(distance(offFill, t.sunken), 12) << dark << offFill.name().toStdString();
    }
}

struct LiveLearningTest : ::testing::Test {
    StateFixture f;
    ProviderContainer& c = *f.container;
    const AppLocalizations& en = AppLocalizations::en();
};

TEST_F(LiveLearningTest, ManageTabRailAndTabsFollowTheSwitch) {
    LiveHost host;
    auto* page = host.add(new LearningPage(c, host.body), 1);
    auto* rail = host.add(new LearningPlanSection(c, {}, host.body));
    host.show();
    const QString material = QStringLiteral("learning-material-title-lmat-seed-wenpad-guide");
    auto* cards = key<LearningMaterialCardView>(page, "learning-material-list");
    ASSERT_TRUE(cards->hasKey(material));
    auto* plans = key<LearningRowList>(rail, "learning-plan-list");
    ASSERT_TRUE(plans->hasKey("learning-plan-item-lplan-seed-zenplot"));

    host.save("learning-manage-light-zh");
    host.switchTheme();
    host.save("learning-manage-dark-zh");
    expectLightOnDark(host, cards, cards->rectOf(material), "material title");
    expectLightOnDark(host, key(rail, "learning-plan-list"), "rail plan rows");
    expectLightOnDark(host, key(page, "learning-tab-manage"), "manage tab");
    const Look strip = lookOf(host.shot(key(page, "learning-tab-strip")));
    EXPECT_LT(distance(strip.background, host.tokens().sunken), 12) << strip.background.name().toStdString();
    // A material without a source keeps its arrow dimmed in the dark too: nothing in it is
    // lighter than the faint ink.
    int dimmed = 0;
    const auto materials = c.read(learningMaterialsProvider(LearningCategoryKey{}));
    ASSERT_TRUE(materials.hasData());
    for (const LearningMaterialData& m : materials.value()) {
        const QString arrow = "learning-material-download-" + QString::fromStdString(m.id);
        if (cards->isEnabled(arrow)) continue;
        ++dimmed;
        const Look look = lookOf(host.shot(cards, cards->rectOf(arrow)));
        EXPECT_LE(look.background.lightness() + look.lighter, host.tokens().faint.lightness() + 12)
            << arrow.toStdString();
    }
    EXPECT_GT(dimmed, 0);

    host.switchLanguage();
    host.save("learning-manage-dark-en");
    EXPECT_EQ(key<QAbstractButton>(page, "learning-tab-manage")->text(), en.learningTabManage());
    EXPECT_EQ(key<LearningRowList>(rail, "learning-plan-list")->textOf("learning-plan-start-lplan-seed-zenplot"),
              en.learningStudyNow());
    expectLightOnDark(host, cards, cards->rectOf(material), "material title in English");
}

TEST_F(LiveLearningTest, TheHandoutKeepsItsBlocksWholeThroughTheSwitch) {
    c.read(learningPageControllerProvider)->selectTab(LearningPageTab::study);
    // Narrow enough that the handout's paragraphs wrap.
    LiveHost host({560, 1400});
    auto* page = host.add(new LearningPage(c, host.body), 1);
    host.show();
    auto* view = page->findChild<LearningMarkdownView*>();
    ASSERT_TRUE(view);
    std::vector<int> before;
    const std::size_t n = std::min<std::size_t>(view->blocks().size(), 6);
    ASSERT_GT(n, 0u);
    for (std::size_t i = 0; i < n; ++i) before.push_back(view->blockRect(i).height());
    const int viewHeight = view->height();

    host.save("learning-study-light-zh");
    host.switchTheme();
    host.save("learning-study-dark-zh");
    ASSERT_EQ(page->findChild<LearningMarkdownView*>(), view);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(view->blockRect(i).height(), before[i]) << i;
    EXPECT_EQ(view->height(), viewHeight);
    // What is drawn is the dark theme's: light text on the dark paper.
    expectLightOnDark(host, view, "handout");
    expectLightOnDark(host, key(page, "learning-study-section-title"), "section title");

    host.switchLanguage();
    host.save("learning-study-dark-en");
    EXPECT_EQ(key<QAbstractButton>(page, "learning-study-next")->text(), en.learningNextSection());
    EXPECT_EQ(view->height(), viewHeight);
}

TEST_F(LiveLearningTest, LearningTextsTakeTheRootsTextScale) {
    const QString material = QStringLiteral("learning-material-title-lmat-seed-wenpad-guide");
    double sizes[2] = {};
    int i = 0;
    for (double scale : {1.0, 1.25}) {
        LiveHost host({1440, 900}, scale);
        auto* page = host.add(new LearningPage(c, host.body), 1);
        host.show();
        auto* cards = key<LearningMaterialCardView>(page, "learning-material-list");
        ASSERT_TRUE(cards->hasKey(material));
        sizes[i++] = cards->fontOf(material).pointSizeF();
    }
    EXPECT_NEAR(sizes[1] / sizes[0], 1.25, 0.01);
}

// Widgets that make their font from a text style's size (chips, the date picker's cells) grow
// with the root's text scale as the styles' fonts do.
TEST(LiveSwitchTest, TextStyleSizesTakeTheRootsTextScale) {
    double chip[2] = {}, style[2] = {};
    int i = 0;
    for (double scale : {1.0, 1.5}) {
        LiveHost host({900, 500}, scale);
        auto* row = host.add(new ChipRow({{"a", "一个选项"}}, {}, false, [](const QSet<QString>&) {}, host.body));
        host.show();
        auto* button = row->findChild<ChipButton*>();
        ASSERT_TRUE(button);
        chip[i] = button->sizeHint().width();
        style[i++] = AppTheme::of(button)->text.labelLarge.size;
    }
    EXPECT_NEAR(style[1] / style[0], 1.5, 0.01);
    EXPECT_GT(chip[1], chip[0]);
}

TEST(LiveMarkdownTest, AWideListMarkerStaysOnOneLine) {
    // "3）" in the bold face is wider than the marker column's usual 20 px.
    const std::vector<LearningMarkdownBlock> wide = parseLearningMarkdown("1） 一\n2） 二\n3） 三");
    const std::vector<LearningMarkdownBlock> narrow = parseLearningMarkdown("- 一\n- 二\n- 三");
    ASSERT_EQ(wide.size(), 1u);
    ASSERT_EQ(wide[0].kind, LearningMarkdownBlockKind::orderedList);
    int heights[2] = {};
    int i = 0;
    for (const auto* blocks : {&wide, &narrow}) {
        ControlWindow w(AppLocalizations::zh(), false, {700, 400});
        auto* view = w.add(new LearningMarkdownView(*blocks, {}, w.body));
        w.show();
        heights[i++] = view->blockRect(0).height();
    }
    EXPECT_EQ(heights[0], heights[1]);
}

// The real main window: Settings' theme and language change while pages stay built.
struct LiveAppTest : ::testing::Test {
    StateFixture state;
    FakeWindowControls controls;
    std::unique_ptr<ZenPlotApp> app;

    void SetUp() override {
        app = std::make_unique<ZenPlotApp>(*state.container, AppLanguage::zh, 1.0, controls, [](AppLanguage) {});
        app->resize(1440, 900);
        app->show();
        settle();
    }
    void go(const QString& page) {
        app->host()->go(page);
        settle();
        settle();
    }
    // Dark, with the colour blend run to its end at once, then English.
    void switchLive() {
        auto store = state.container->read(preferencesStoreProvider);
        store->setThemeMode(ThemeMode::dark);
        settle();
        for (QVariantAnimation* blend : app->findChildren<QVariantAnimation*>())
            if (blend->state() == QAbstractAnimation::Running) blend->setCurrentTime(blend->totalDuration());
        settle();
        store->setLanguage(AppLanguage::en);
        settle();
        settle();
    }
    QImage shotOf(QWidget* w) {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                area->ensureWidgetVisible(w, 0, 0);
                break;
            }
        settle();
        return app->grab(QRect(w->mapTo(app.get(), QPoint()), w->size())).toImage();
    }
    void save(const QString& name) {
        const QString dir = qEnvironmentVariable("ZENPLOT_LIVE_SHOT_DIR");
        if (!dir.isEmpty()) app->grab().toImage().save(dir + "/app-" + name + ".png");
    }
    void expectReadable(QWidget* w, const char* what) {
        ASSERT_TRUE(w) << what;
        expectReadable(w, w->rect(), what);
    }
    // A part of the widget, such as a painted row.
    void expectReadable(QWidget* w, const QRect& part, const char* what) {
        ASSERT_TRUE(w) << what;
        ASSERT_FALSE(part.isEmpty()) << what;
        const QImage whole = shotOf(w);
        const Look look = lookOf(whole.copy(QRect(part.topLeft() * whole.devicePixelRatio(), part.size() * whole.devicePixelRatio())));
        EXPECT_LT(look.background.lightness(), 90) << what << " background " << look.background.name().toStdString();
        EXPECT_GT(look.lighter, 90) << what << " has no light text";
    }
};

TEST_F(LiveAppTest, PagesBuiltBeforeTheSwitchFollowIt) {
    // Every page is built light and Chinese first.
    for (const char* page : {"inbox", "learning", "mood", "goals", "today"}) {
        go(page);
        save(QString(page) + "-light-zh");
    }
    switchLive();
    const AppLocalizations& en = AppLocalizations::en();
    go("today");
    save("today-dark-en");
    QList<QLabel*> titles;
    for (QLabel* title : app->findChildren<QLabel*>("section-card-title"))
        if (title->isVisible()) titles << title;
    ASSERT_FALSE(titles.isEmpty());
    for (QLabel* title : titles) expectReadable(title, title->text().toUtf8().constData());
    save("today-review-dark-en");
    for (QPlainTextEdit* field : app->findChildren<QPlainTextEdit*>())
        if (field->isVisible()) {
            const QColor base = lookOf(shotOf(field)).background;
            EXPECT_LT(base.lightness(), 90) << field->objectName().toStdString() << base.name().toStdString();
        }
    go("inbox");
    save("inbox-dark-en");
    EXPECT_EQ(key<QLabel>(app.get(), "todo-pool-title")->text(), en.poolTitle());
    expectReadable(key(app.get(), "todo-pool-title"), "pool title");
    go("learning");
    save("learning-dark-en");
    EXPECT_EQ(key<QAbstractButton>(app.get(), "learning-tab-manage")->text(), en.learningTabManage());
    auto* materials = key<LearningMaterialCardView>(app.get(), "learning-material-list");
    expectReadable(materials, materials->rectOf("learning-material-title-lmat-seed-wenpad-guide"), "material title");
    go("mood");
    save("mood-dark-en");
    go("goals");
    save("goals-dark-en");
    int cards = 0;
    for (QLabel* title : app->findChildren<QLabel*>("section-card-title"))
        if (title->isVisible() && !title->text().isEmpty()) {
            ++cards;
            expectReadable(title, title->text().toUtf8().constData());
        }
    EXPECT_GT(cards, 0);
}

TEST_F(LiveAppTest, TheStudyTabsHandoutKeepsItsHeightThroughTheSwitch) {
    state.container->read(learningPageControllerProvider)->selectTab(LearningPageTab::study);
    app->resize(1100, 900); // narrow paper: the handout's paragraphs wrap
    go("learning");
    auto* view = app->findChild<LearningMarkdownView*>();
    ASSERT_TRUE(view);
    std::vector<int> before;
    for (std::size_t i = 0; i < view->blocks().size(); ++i) before.push_back(view->blockRect(i).height());
    const int height = view->height();
    save("study-light-zh");
    switchLive();
    save("study-dark-en");
    ASSERT_EQ(app->findChild<LearningMarkdownView*>(), view);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(view->blockRect(i).height(), before[i]) << i;
    EXPECT_EQ(view->height(), height);
    expectReadable(view, "handout");
}

TEST(LiveRestyleTest, RunsOnceAtTheEndOfABlendAndOnLanguageOrFont) {
    QWidget root;
    auto* scope = new L10nScope(AppLocalizations::zh(), &root);
    auto* child = new QWidget;
    scope->setChild(child);
    const AppTheme light = themeOf(false), dark = themeOf(true);
    AppTheme::install(&root, light);
    int runs = 0;
    onThemeOrLanguageChange(child, [&] { ++runs; });
    // The blend's steps: the new palette over the old colours, colours between, the last colours.
    for (double t : {0.0, 0.3, 0.7}) {
        AppTheme step = dark;
        step.tokens = light.tokens.lerp(&dark.tokens, t);
        AppTheme::install(&root, step);
    }
    EXPECT_EQ(runs, 0);
    AppTheme::install(&root, dark);
    EXPECT_EQ(runs, 1);
    AppTheme::install(&root, dark); // the same theme again
    EXPECT_EQ(runs, 1);
    scope->setLocalizations(AppLocalizations::en());
    EXPECT_EQ(runs, 2);
    child->setFont(monoFont(20));
    EXPECT_EQ(runs, 3);
    // A restyle that sets the widget's own font is not run again from inside.
    auto* self = new QWidget(child);
    int selfRuns = 0;
    onThemeOrLanguageChange(self, [&] {
        ++selfRuns;
        self->setFont(monoFont(10 + selfRuns));
    });
    AppTheme::install(&root, light);
    EXPECT_EQ(selfRuns, 1);
}
