/*
 * Drives the learning page and its parts over a seeded database in a temporary folder: the two
 * tabs, the study gate, cards, the add-to-plan dialog, the rail panels and the contents dialog.
 * Most tests build a widget, press something by its key and then compare both the shown text and
 * the stored rows. The study clock moves and the timers fire only when a test says so, and dialogs
 * mostly answer from a script. Changes made behind a widget's back need settle() before the widget
 * is looked at again.
 */
#include "apps/desktop/src/features/learning/AddLearningPlanDialog.h"
#include "apps/desktop/src/features/learning/LearningCategoryStrip.h"
#include "apps/desktop/src/features/learning/LearningMaterialCardView.h"
#include "apps/desktop/src/features/learning/LearningListProviders.h"
#include "apps/desktop/src/features/learning/LearningPage.h"
#include "apps/desktop/src/features/learning/LearningRailPanels.h"
#include "apps/desktop/src/features/learning/LearningResourceSection.h"
#include "apps/desktop/src/features/learning/LearningSessionTicker.h"
#include "apps/desktop/src/features/learning/LearningStudyView.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/app/QtDialogs.h"
#include "apps/desktop/src/features/learning/QtLearningLauncher.h"
#include "apps/desktop/src/features/learning/LearningRowList.h"
#include "apps/desktop/src/features/learning/LearningStudyBody.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <QPointer>
#include <QAbstractButton>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>

using namespace zp;
using namespace zp::test;

namespace {

const std::string kGuide = "lmat-seed-wenpad-guide";
const std::string kWords = "lmat-seed-100words";
const std::string kSeedPlan = "lplan-seed-zenplot";
std::string guideSection(int n) { return "lsec-seed-zenplot-" + std::to_string(n); }

// The seeded database on a Thursday, a study clock the test moves, timers that fire when told
// and scripted dialogs.
struct LearningPageTest : ::testing::Test {
    // The order of the members matters on destruction: the container goes before the database,
    // which it holds as a raw pointer, and the database before the folder with its file.
    TempDir dir;
    FakeClock clock{localMillis(2025, 6, 5, 9, 0)};
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    FakeUiTimers timers;
    ProviderContainer c;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    // 9:10 is minute 550 of the day, the start that the tests below expect on written plan items.
    LearningStudyInstant now{QDateTime(QDate(2025, 6, 5), QTime(9, 10)), 0};
    std::vector<QString> opened;

    LearningPageTest() {
        c.override(databaseProvider, db.get());
        c.override(todaySourceProvider, std::make_shared<TodaySource>(std::make_unique<FakeDayTimer>()));
        installDialogs(c, dialogs);
        // The clock reads the member on each call, so a change made by pass() is seen the next
        // time a widget asks.
        c.override(learningStudyClockProvider, LearningStudyClock([this] { return now; }));
        // Records the path and reports success, so no program is started on the machine that runs
        // the test.
        c.override(learningFileOpenerProvider, std::function<bool(const QString&)>([this](const QString& path) {
                       opened.push_back(path);
                       return true;
                   }));
    }
    ZenPlotRepositories& repos() { return *c.read(repositoriesProvider); }
    LearningRepository& learning() { return repos().learning; }
    LearningPageController& controller() { return *c.read(learningPageControllerProvider); }
    std::vector<PlanItemData> items() { return repos().planItem.listByDate("2025-06-05"); }
    // Moves the local time and the monotonic count together and fires no timer. Called alone it
    // plays a stretch of time in which no tick arrived.
    void pass(int ms) {
        now.local = now.local.addMSecs(ms);
        now.monotonicMs += ms;
    }
    // Each second the armed timers fire.
    void study(int seconds) {
        // One second and one firing per step, so study(60) is sixty ticks and not a single jump of
        // a minute.
        for (int i = 0; i < seconds; ++i) {
            pass(1000);
            fireTimers();
        }
    }
    void fireTimers() {
        for (FakeUiTimer* t : timers.armed()) t->fire();
    }
    // Written straight to the table, so an open view has to learn of it from the database and not
    // from a repository call.
    void archiveAllMaterials() { db->execute("UPDATE learning_material SET archived = 1"); }
    // An unknown plan gives "missing", so a failed comparison prints a readable word.
    std::string statusOf(const std::string& plan) {
        for (const auto& row : db->learningPlan().select())
            if (row.id == plan) return row.status;
        return "missing";
    }
};

// Widgets are found by object name among the descendants of root; root itself is not considered.
template <class W = QWidget> W* find(QWidget& root, const QString& key) { return root.findChild<W*>(key); }
// The painted list of that kind holding a row or button of that key, or none.
template <class List> List* paintedWith(QWidget& root, const QString& key) {
    for (auto* list : root.findChildren<List*>())
        if (list->isVisible() && list->hasKey(key)) return list;
    return nullptr;
}
LearningRowList* listWith(QWidget& root, const QString& key) { return paintedWith<LearningRowList>(root, key); }
LearningMaterialCardView* cardsWith(QWidget& root, const QString& key) {
    return paintedWith<LearningMaterialCardView>(root, key);
}
QString textOf(QWidget& root, const QString& key) {
    if (auto* label = find<QLabel>(root, key)) return label->text();
    if (auto* cards = cardsWith(root, key)) return cards->textOf(key);
    return QStringLiteral("<none>");
}
QString toolTipOf(QWidget& root, const QString& key) {
    auto* cards = cardsWith(root, key);
    return cards ? cards->toolTipOf(key) : QStringLiteral("<none>");
}
// True for a widget, a row, a card or a category tab of that key, so a false result rules out each
// of these forms at once.
bool hasRow(QWidget& root, const QString& key) {
    return find(root, key) || listWith(root, key) || cardsWith(root, key) ||
           paintedWith<LearningCategoryStrip>(root, key);
}
// A real click where a painted list draws that key.
template <class List> void clickPainted(List* list, const QString& key) {
    // The event goes to the list at the centre of the rectangle it reports for the key, so its own
    // hit testing takes part in the test.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rectOf(key).center());
    settle();
}
// Tries painted rows, cards and category tabs before real buttons. Except for tabs, the target
// must be enabled, because a click on a disabled one would do nothing and the test would fail
// later in a less obvious place. The ASSERTs end only this function, not the test that called it.
void press(QWidget& root, const QString& key) {
    if (LearningRowList* list = listWith(root, key)) {
        ASSERT_TRUE(list->isEnabled(key)) << key.toStdString();
        return clickPainted(list, key);
    }
    if (auto* cards = cardsWith(root, key)) {
        ASSERT_TRUE(cards->isEnabled(key)) << key.toStdString();
        return clickPainted(cards, key);
    }
    if (auto* tabs = paintedWith<LearningCategoryStrip>(root, key)) return clickPainted(tabs, key);
    auto* b = find<QAbstractButton>(root, key);
    ASSERT_TRUE(b) << key.toStdString();
    ASSERT_TRUE(b->isEnabled()) << key.toStdString();
    b->click();
    settle();
}

} // namespace

TEST_F(LearningPageTest, OpensOnManageAndKeepsTheStudySelection) {
    ControlWindow w;
    auto* page = w.add(new LearningPage(c, w.body));
    w.show();
    EXPECT_TRUE(find(w.window, "learning-resource-section"));
    EXPECT_TRUE(find(w.window, "learning-tab-indicator-manage")->isVisible());
    EXPECT_FALSE(find(w.window, "learning-tab-indicator-study")->isVisible());

    // Today's rail asks to study a plan.
    controller().studyNow(kGuide, kSeedPlan);
    settle();
    EXPECT_TRUE(find(w.window, "learning-study-view"));
    EXPECT_FALSE(find(w.window, "learning-resource-section"));
    // Moves from section 1 to section 2, so that the check after the change of tab can tell a kept
    // selection from the default one.
    press(w.window, "learning-study-next");
    EXPECT_EQ(textOf(w.window, "learning-study-section-index"), "第 2 节");

    press(w.window, "learning-tab-manage");
    press(w.window, "learning-tab-study");
    // The selection must outlive the change of tab. It is read from the controller and again from
    // the label, so both the stored and the shown state are covered.
    EXPECT_EQ(controller().state().planId, std::optional<std::string>(kSeedPlan));
    EXPECT_EQ(textOf(w.window, "learning-study-section-index"), "第 2 节");
    Q_UNUSED(page);
}

TEST_F(LearningPageTest, GateWritesAfterTheMinuteAndOnlyOnce) {
    controller().selectTab(LearningPageTab::study);
    ControlWindow w;
    auto* page = w.add(new LearningPage(c, w.body));
    w.show();
    // The gate's object name is made of plan and section, so each section has a gate of its own,
    // and a lookup by name proves which one is running.
    const QString gateKey = QString::fromStdString("learning-session-" + kSeedPlan + "-" + guideSection(1));
    ASSERT_TRUE(page->findChild<LearningSessionTicker*>(gateKey));
    // Sixty ticks bring the clock to 60.0 s and 900 ms more to 60.9 s, still without a row. The
    // last 100 ms reach 61.0 s and the item is written.
    study(60);
    pass(900);
    fireTimers();
    EXPECT_TRUE(items().empty()) << "60.9 s is not yet a minute";
    pass(100);
    fireTimers();
    ASSERT_EQ(items().size(), 1u);
    // 550 is the start at 9:10 and 565 is fifteen minutes later: the end does not come from the 61
    // seconds that were studied.
    EXPECT_EQ(items()[0].plannedStart, std::optional<std::int64_t>(550));
    EXPECT_EQ(items()[0].plannedEnd, std::optional<std::int64_t>(565));

    // Leave and come back: the new gate counts from the first start and adds nothing.
    study(30);
    press(w.window, "learning-tab-manage");
    press(w.window, "learning-tab-study");
    auto* again = page->findChild<LearningSessionTicker*>(gateKey);
    ASSERT_TRUE(again);
    // One second is enough for the new gate to count as written, because the time runs from the
    // first start and not from the return to the tab. The number of items stays at one.
    study(1);
    EXPECT_TRUE(again->written());
    EXPECT_EQ(items().size(), 1u);
}

TEST_F(LearningPageTest, LeavingPastTheMinuteWritesAtTheFinalCheck) {
    controller().selectTab(LearningPageTab::study);
    ControlWindow w;
    w.add(new LearningPage(c, w.body));
    w.show();
    study(60);
    pass(1500); // no tick since: only the final check sees it
    EXPECT_TRUE(items().empty());
    // Changing the tab closes the gate, which looks at the clock once more and finds 61.5 s.
    // Without that look the time since the last tick would be lost.
    press(w.window, "learning-tab-manage");
    EXPECT_EQ(items().size(), 1u);
}

TEST_F(LearningPageTest, MarkLearnedWritesTheSectionAndMovesOn) {
    controller().selectTab(LearningPageTab::study);
    ControlWindow w;
    w.add(new LearningPage(c, w.body));
    w.show();
    // The first section has nothing before it.
    EXPECT_FALSE(find<QAbstractButton>(w.window, "learning-study-prev")->isEnabled());
    // Twenty seconds are short of the minute, so the item that follows comes from the button and
    // not from the gate.
    study(20);
    press(w.window, "learning-study-mark-done");
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].plannedStart, std::optional<std::int64_t>(550));
    EXPECT_EQ(items()[0].plannedEnd, std::optional<std::int64_t>(565));
    // The button writes the same span as the gate would, but the item is already done.
    EXPECT_EQ(items()[0].status, "done");
    // No section was opened: the next one that is not done is shown, with a gate of its own.
    EXPECT_EQ(textOf(w.window, "learning-study-section-index"), "第 2 节");
    EXPECT_TRUE(find<QAbstractButton>(w.window, "learning-study-mark-done"));
    EXPECT_TRUE(w.window.findChild<LearningSessionTicker*>(
        QString::fromStdString("learning-session-" + kSeedPlan + "-" + guideSection(2))));
    EXPECT_EQ(textOf(w.window, "learning-study-progress-text"), "已学 1/5 节");

    // An opened section that is learned says so.
    controller().openSection(guideSection(1));
    settle();
    // A section opened on purpose is shown even though it is learned; only without such a choice
    // does the view skip to the next one not done.
    EXPECT_EQ(textOf(w.window, "learning-study-current-learned"), "已学");
    EXPECT_FALSE(find(w.window, "learning-study-mark-done"));
}

TEST_F(LearningPageTest, GuideSectionsComeFromItsAssetAndFailedMarksAreShown) {
    controller().selectTab(LearningPageTab::study);
    ControlWindow w(AppLocalizations::en());
    OverlayHost& overlay = OverlayHost::of(w.body);
    w.add(new LearningPage(c, w.body));
    w.show();
    auto* body = w.window.findChild<LearningStudyBody*>();
    ASSERT_TRUE(body);
    // The asset is loaded asynchronously, so the result is awaited. The ASSERT behind it guards
    // the dereference in case the five seconds run out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return body->result().has_value(); }, 5000));
    ASSERT_TRUE(body->result());
    EXPECT_TRUE(body->result()->isLoaded());

    // Inserts and updates on the session table both fail from here on, so the mark fails whichever
    // of the two it uses.
    db->execute("CREATE TRIGGER no_sessions BEFORE INSERT ON learning_session "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    db->execute("CREATE TRIGGER no_session_updates BEFORE UPDATE ON learning_session "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    press(w.window, "learning-study-mark-done");
    ASSERT_TRUE(overlay.currentMessage());
    EXPECT_EQ(overlay.currentMessage()->accessibleName(), "Operation failed");
    // After a failed mark the view stays on section 1, in step with the database.
    EXPECT_EQ(textOf(w.window, "learning-study-section-index"), "Section 1");
}

TEST_F(LearningPageTest, ContentsListsEverySectionAndOpensThePick) {
    learning().markSectionDone(kSeedPlan, guideSection(1), "2025-06-05");
    controller().selectTab(LearningPageTab::study);
    ControlWindow w(AppLocalizations::en());
    w.add(new LearningPage(c, w.body));
    w.show();
    auto* toc = find<QToolButton>(w.window, "learning-study-toc-button");
    ASSERT_TRUE(toc);
    // The contents button appears only while the pointer is over the progress area. The enter
    // event is sent by hand, so the test does not depend on where the real pointer is.
    EXPECT_FALSE(toc->isVisible());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(find(w.window, "learning-study-progress-hover"), &enter);
    ASSERT_TRUE(toc->isVisible());
    // The answer must be queued before the click, since the scripted dialog is asked while the
    // click is handled.
    dialogs->learningContentsPicks.push_back(QString::fromStdString(guideSection(5)));
    toc->click();
    settle();
    ASSERT_EQ(dialogs->learningContentsShown.size(), 1u);
    const auto& entries = dialogs->learningContentsShown[0];
    ASSERT_EQ(entries.size(), 5u);
    // The entries keep the order of the sections and carry their learned marks: section 1 is done
    // from the start of the test, section 2 is not.
    EXPECT_TRUE(entries[0].done);
    EXPECT_FALSE(entries[1].done);
    EXPECT_TRUE(entries[1].text.startsWith("Section 2 · ")) << entries[1].text.toStdString();
    EXPECT_EQ(textOf(w.window, "learning-study-section-index"), "Section 5");
    // Section 5 is the last of the five, so there is a way back but none forward.
    EXPECT_FALSE(find<QAbstractButton>(w.window, "learning-study-next")->isEnabled());
    EXPECT_TRUE(find<QAbstractButton>(w.window, "learning-study-prev")->isEnabled());
}

TEST_F(LearningPageTest, WhatTheStudyViewShowsWithoutAPlan) {
    // Every section learned and nothing opened: the last one.
    for (int n = 1; n <= 5; ++n) learning().markSectionDone(kSeedPlan, guideSection(n), "2025-06-05");
    {
        // Each window sits in a block of its own, so one view is gone before the data for the next
        // state is changed.
        ControlWindow w;
        w.add(new LearningStudyView(c, w.body));
        w.show();
        EXPECT_EQ(textOf(w.window, "learning-study-section-index"), "第 5 节");
    }
    // Materials but no plan: the first material, the note, no mark button, the gate still writes.
    learning().setPlanStatus(kSeedPlan, "done");
    {
        ControlWindow w(AppLocalizations::en());
        w.add(new LearningStudyView(c, w.body));
        w.show();
        EXPECT_EQ(textOf(w.window, "learning-study-no-plan"), "No active study plan");
        EXPECT_TRUE(find(w.window, "learning-study-section"));
        EXPECT_FALSE(find(w.window, "learning-study-mark-done"));
        // 61 seconds take the gate past its minute even though no plan is active.
        study(61);
        // The one item is the gate's. Marking the five sections through the repository above added
        // none for this day.
        EXPECT_EQ(items().size(), 1u);
    }
    archiveAllMaterials();
    ControlWindow w(AppLocalizations::en());
    auto* view = w.add(new LearningStudyView(c, w.body));
    w.show();
    EXPECT_EQ(textOf(w.window, "learning-study-no-plan"), "No active study plan");
    EXPECT_FALSE(find(w.window, "learning-study-section"));
    // Without a material there is nothing to study, hence no section and no gate that could write
    // an item.
    EXPECT_FALSE(view->gate());
}

TEST_F(LearningPageTest, ResourceCardsAndCategories) {
    ControlWindow w(AppLocalizations::en());
    w.add(new LearningResourceSection(c, w.body));
    w.show();
    const QString words = QString::fromStdString(kWords);
    // 100 sections with 1500 minutes in total, which is 15 minutes each on average.
    EXPECT_EQ(textOf(w.window, "learning-material-meta-" + words), "100 sections · 1500 min total");
    // The word course's source is a placeholder address: no source.
    const QString download = "learning-material-download-" + words;
    ASSERT_TRUE(cardsWith(w.window, download));
    // The button is still drawn but disabled, and its tooltip gives the reason.
    EXPECT_FALSE(cardsWith(w.window, download)->isEnabled(download));
    EXPECT_EQ(toolTipOf(w.window, download), "No download source");
    EXPECT_EQ(textOf(w.window, "learning-material-progress-" + QString::fromStdString(kSeedPlan)),
              "0/5 sections learned");

    press(w.window, "learning-material-favorite-" + words);
    // The star changes on the same card without a rebuild of the section by the test, and its
    // tooltip now names the opposite action.
    EXPECT_EQ(textOf(w.window, "learning-material-favorite-" + words), "★");
    EXPECT_EQ(toolTipOf(w.window, "learning-material-favorite-" + words), "Remove favorite");

    press(w.window, "learning-category-chip-lcat-seed-poetry");
    // An empty category and a library without any material have different texts; the second one
    // appears below, once everything is archived.
    EXPECT_EQ(textOf(w.window, "learning-category-empty"), "No materials in this category");
    EXPECT_FALSE(hasRow(w.window, "learning-material-item-" + words));
    archiveAllMaterials();
    settle();
    EXPECT_EQ(textOf(w.window, "learning-material-empty"), "No study materials yet");
}

TEST_F(LearningPageTest, AddedToPlanNotice) {
    ControlWindow w;
    w.add(new LearningResourceSection(c, w.body));
    w.show();
    // One answer is used per press: the first dialog closes without adding, so no notice may
    // appear, and the second one adds.
    dialogs->learningAddToPlanAnswers = {false, true};
    const QString add = "learning-material-add-" + QString::fromStdString(kWords);
    press(w.window, add);
    EXPECT_FALSE(OverlayHost::of(w.body).currentMessage());
    press(w.window, add);
    QWidget* message = OverlayHost::of(w.body).currentMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->accessibleName(), "已加入学习计划");
}

TEST_F(LearningPageTest, PlanProgressOnACard) {
    // No sections: 0 of 0, not done; two plans: the first one's progress.
    const std::string bare = learning().upsertMaterial("lcat-seed-poetry", "Bare");
    const std::string plan = learning().createPlan(
        {.dailyMinutes = 10, .materialId = bare, .startDay = "2025-06-02", .weekdayMask = 1});
    // A second plan for the same guide, with a later start. The card must go on showing the
    // progress of the seeded plan, 1 of 5.
    learning().createPlan({.dailyMinutes = 15, .materialId = kGuide, .startDay = "2026-02-02", .weekdayMask = 1});
    learning().markSectionDone(kSeedPlan, guideSection(1), "2025-06-05");
    ControlWindow w;
    w.add(new LearningResourceSection(c, w.body));
    w.show();
    // Zero of zero counts as not done: a course without sections must not look finished.
    EXPECT_EQ(textOf(w.window, "learning-material-progress-" + QString::fromStdString(plan)), "已学 0/0 节");
    EXPECT_EQ(textOf(w.window, "learning-material-progress-" + QString::fromStdString(kSeedPlan)), "已学 1/5 节");
}

TEST_F(LearningPageTest, DownloadStartsOnceAndNotices) {
    LocalHttpServer server;
    server.route("/a.md", {200, "# Day 1\n\ntext\n", "text/markdown"});
    const std::string id = learning().upsertMaterial("lcat-seed-poetry", "Poems");
    // The address is put into the table directly, because the call above sets only category and
    // title.
    db->execute("UPDATE learning_material SET source_url = ? WHERE id = ?", {server.url("/a.md"), id});
    ControlWindow w;
    w.add(new LearningResourceSection(c, w.body));
    w.show();
    const QString key = "learning-material-download-" + QString::fromStdString(id);
    // A guarded pointer, because a refresh of the section may replace the list while the transfer
    // runs. The wait below takes a vanished list as finished.
    QPointer<LearningMaterialCardView> cards = cardsWith(w.window, key);
    ASSERT_TRUE(cards && cards->isEnabled(key));
    // Two clicks with no settle() between them: the second meets a download that is already under
    // way, and the server must see a single request.
    QTest::mouseClick(cards, Qt::LeftButton, {}, cards->rectOf(key).center());
    QTest::mouseClick(cards, Qt::LeftButton, {}, cards->rectOf(key).center());
    ASSERT_TRUE(cards->downloading(id));
    // A real loopback transfer: wait on the event loop until the card is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cards || !cards->downloading(id); }, 10000));
    settle();
    EXPECT_EQ(server.requests().size(), 1u);
    // The record, the tooltip and the notice are checked separately, since each could be missing
    // without the others.
    EXPECT_TRUE(learning().findMaterial(id)->downloadedPath);
    EXPECT_EQ(toolTipOf(w.window, key), "已下载");
    QWidget* message = OverlayHost::of(w.body).currentMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->accessibleName(), "已下载");
}

TEST_F(LearningPageTest, AddDialogChoicesAndWrites) {
    const std::string id = learning().upsertMaterial("lcat-seed-poetry", "Poems");
    // Section lengths 20, 20 and 30 give two choices, 20 and 30, with the smaller one preselected.
    learning().replaceSections(id, {{"a", 20}, {"b", 20}, {"c", 30}});
    const LearningMaterialData material = *learning().findMaterial(id);
    ControlWindow w;
    w.show();
    auto* dialog = new AddLearningPlanDialog(c, material, w.body);
    auto* minutes = find<QComboBox>(*dialog, "learning-plan-daily-minutes");
    ASSERT_EQ(minutes->count(), 2);
    EXPECT_EQ(minutes->currentText(), "20 分钟");
    auto* confirm = find<QAbstractButton>(*dialog, "learning-plan-confirm");
    // A plan needs at least one weekday. Toggling day 2 twice returns to none, and the button must
    // follow both ways.
    EXPECT_FALSE(confirm->isEnabled());
    dialog->toggleWeekday(2);
    EXPECT_TRUE(confirm->isEnabled());
    dialog->toggleWeekday(2);
    EXPECT_FALSE(confirm->isEnabled());

    // A ticked desktop box loses its meaning once the time is cleared.
    dialog->toggleWeekday(1);
    dialog->toggleWeekday(3);
    // The order matters: the desktop reminder is ticked while a time is set and the time is
    // cleared afterwards, so a stale tick would still be there to be written.
    dialog->setRemindMinute(540);
    dialog->setReminder({.pc = true, .mobile = false});
    dialog->setRemindMinute(std::nullopt);
    dialog->chooseMinutes(30);
    confirm->click();
    EXPECT_TRUE(dialog->added());
    std::optional<LearningPlanData> plan;
    for (const auto& row : db->learningPlan().select())
        if (row.materialId == id) plan = row;
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->startDay, "2025-06-02"); // the Monday of that Thursday's week
    // Days 1 and 3 are Monday and Wednesday, bits 0 and 2 of the mask: 1 + 4 = 5.
    EXPECT_EQ(plan->weekdayMask, 5);
    EXPECT_EQ(plan->dailyMinutes, 30);
    EXPECT_FALSE(plan->remindMinute);
    // Without a reminder time both flags are stored as 0, in spite of the earlier tick.
    EXPECT_EQ(plan->notifyPc, 0);
    EXPECT_EQ(plan->notifyMobile, 0);
    delete dialog;

    // No sections: nothing to choose, nothing to confirm.
    const std::string bare = learning().upsertMaterial("lcat-seed-poetry", "Bare");
    AddLearningPlanDialog empty(c, *learning().findMaterial(bare), w.body);
    // A weekday is ticked here, so it can only be the lack of sections that keeps the button
    // disabled.
    empty.toggleWeekday(1);
    EXPECT_FALSE(find<QAbstractButton>(empty, "learning-plan-confirm")->isEnabled());
}

TEST_F(LearningPageTest, AddDialogFailureKeepsItOpenAndWritesNothing) {
    const std::string id = learning().upsertMaterial("lcat-seed-poetry", "Poems");
    learning().replaceSections(id, {{"a", 20}});
    const LearningMaterialData material = *learning().findMaterial(id);
    ControlWindow w(AppLocalizations::en());
    w.show();
    AddLearningPlanDialog dialog(c, material, w.body);
    // The dialog already holds its copy of the material when the row goes, so confirming runs into
    // a plan for something that no longer exists.
    db->execute("DELETE FROM learning_material WHERE id = ?", {id});
    dialog.toggleWeekday(1);
    find<QAbstractButton>(dialog, "learning-plan-confirm")->click();
    EXPECT_FALSE(dialog.added());
    // Only the fixed beginning is compared; the cause is appended after the colon.
    EXPECT_TRUE(find<QLabel>(dialog, "learning-plan-error")->text().startsWith("Could not add to the study plan: "));
    // Both buttons must be usable again after the failure, so the user can retry or leave.
    EXPECT_TRUE(find<QAbstractButton>(dialog, "learning-plan-confirm")->isEnabled());
    EXPECT_TRUE(find<QAbstractButton>(dialog, "learning-plan-cancel")->isEnabled());
    for (const auto& row : db->learningPlan().select()) EXPECT_NE(row.materialId, id);
}

// A Qt message handler is a plain function without captures, so the lines it collects live in a
// function static that the test clears before use.
QStringList& loggedLines() {
    static QStringList lines;
    return lines;
}
void logLine(QtMsgType, const QMessageLogContext&, const QString& message) { loggedLines() << message; }

TEST_F(LearningPageTest, AFailedWeekStillClosesWithThePlanMadeOnce) {
    const std::string id = learning().upsertMaterial("lcat-seed-poetry", "Poems");
    learning().replaceSections(id, {{"a", 20}});
    // Only session rows are refused, so the plan itself is stored and the failure strikes when its
    // week is laid out.
    db->execute("CREATE TRIGGER no_sessions BEFORE INSERT ON learning_session "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    ControlWindow w;
    w.show();
    AddLearningPlanDialog dialog(c, *learning().findMaterial(id), w.body);
    dialog.toggleWeekday(4);
    loggedLines().clear();
    // The handler is swapped in for the click alone and put back before any check, because it
    // affects the whole process.
    const QtMessageHandler previous = qInstallMessageHandler(logLine);
    find<QAbstractButton>(dialog, "learning-plan-confirm")->click();
    qInstallMessageHandler(previous);
    // The dialog counts as added although the week failed. Staying open would invite a second
    // confirm and with it a second plan, which the count below rules out.
    EXPECT_TRUE(dialog.added());
    int plans = 0;
    std::string planId;
    for (const auto& row : db->learningPlan().select())
        if (row.materialId == id) {
            ++plans;
            planId = row.id;
        }
    EXPECT_EQ(plans, 1);
    // The failure is not lost: the log line names the plan by its id and carries the database's
    // message.
    const QString prefix = QString::fromStdString("learning.plan.ensure_week.error=" + planId + " ");
    EXPECT_TRUE(std::any_of(loggedLines().begin(), loggedLines().end(),
                            [&](const QString& line) { return line.startsWith(prefix) && line.contains("disk full"); }))
        << loggedLines().join("\n").toStdString();
}

TEST(LearningPlanTexts, WeekdayText) {
    const QStringList en = AppLocalizations::en().domainWeekdayFull();
    // Bit 0 is Monday. 127 has all seven bits set, and 21 = 1 + 4 + 16 picks Monday, Wednesday and
    // Friday.
    EXPECT_EQ(learningWeekdayText(en, 127), "Mon · Tue · Wed · Thu · Fri · Sat · Sun");
    EXPECT_EQ(learningWeekdayText(AppLocalizations::zh().domainWeekdayFull(), 21), "周一 · 周三 · 周五");
    EXPECT_EQ(learningWeekdayText(en, 0), "");
    std::vector<LearningSectionData> sections(3);
    sections[0].minutes = 30;
    sections[1].minutes = 20;
    sections[2].minutes = 20;
    // Lengths 30, 20 and 20 become 20 and 30: sorted, each value once.
    EXPECT_EQ(learningDailyChoices(sections), (std::vector<int>{20, 30}));
}

TEST_F(LearningPageTest, PlanSectionRowsWidthRuleAndRemove) {
    const std::string gone = learning().upsertMaterial("lcat-seed-poetry", "Gone");
    const std::string orphan = learning().createPlan(
        {.dailyMinutes = 30, .materialId = gone, .startDay = "2025-06-02", .weekdayMask = 127});
    // The plan outlives its material. Its row has no title to open, but it must still show its
    // schedule and progress and offer a way to end it.
    db->execute("DELETE FROM learning_material WHERE id = ?", {gone});
    ControlWindow w(AppLocalizations::en(), false, {320, 600});
    // Each text measures 60 pixels here, so the width rule below does not depend on the installed
    // fonts.
    auto* section = w.add(new LearningPlanSection(c, [](const QString&, QFont::Weight) { return 60; }, w.body));
    w.show();
    const QString o = QString::fromStdString(orphan);
    EXPECT_FALSE(hasRow(w.window, "learning-plan-item-" + o));
    // The full line; a narrow rail shows it cut.
    ASSERT_TRUE(listWith(w.window, "learning-plan-schedule-" + o));
    EXPECT_EQ(listWith(w.window, "learning-plan-schedule-" + o)->toolTipOf("learning-plan-schedule-" + o),
              "Mon · Tue · Wed · Thu · Fri · Sat · Sun · 30 min");
    EXPECT_EQ(listWith(w.window, "learning-plan-progress-" + o)->textOf("learning-plan-progress-" + o),
              "0/0 sections learned");

    auto* rows = section->findChild<LearningRowList*>("learning-plan-list");
    ASSERT_TRUE(rows);
    // One row for the seeded plan and one for the plan without a material.
    ASSERT_EQ(rows->rowCount(), 2);
    // 220 is the first width at which the buttons stand beside the title; 219 still puts them
    // below it.
    rows->resize(219, rows->height());
    EXPECT_FALSE(rows->buttonsBeside());
    rows->resize(220, rows->height());
    EXPECT_TRUE(rows->buttonsBeside());
    // Under their title, buttons that together are wider than the row take another line
    // instead of running out of its left edge.
    {
        const QString start = "learning-plan-start-" + o, end = "learning-plan-end-" + o;
        // Room for the End button and 4 pixels more, so the two buttons cannot share a line.
        const int narrow = rows->rectOf(end).width() + 4;
        rows->resize(narrow, rows->heightForWidth(narrow));
        for (const QString& key : {start, end}) {
            EXPECT_GE(rows->rectOf(key).left(), 0) << key.toStdString();
            // right() is the last pixel inside the rectangle, so the limit is narrow - 1 and not
            // narrow.
            EXPECT_LE(rows->rectOf(key).right(), narrow - 1) << key.toStdString();
        }
        EXPECT_GT(rows->rectOf(end).top(), rows->rectOf(start).bottom());
        // The wider layout is restored so that the press below meets the row in its usual form.
        rows->resize(220, rows->heightForWidth(220));
    }

    press(w.window, "learning-plan-end-" + o);
    EXPECT_EQ(statusOf(orphan), "done");
    // An ended plan leaves the list as soon as its status is written.
    EXPECT_FALSE(hasRow(w.window, "learning-plan-end-" + o));

    for (int n = 1; n <= 5; ++n) learning().markSectionDone(kSeedPlan, guideSection(n), "2025-06-05");
    settle();
    const QString progress = "learning-plan-progress-" + QString::fromStdString(kSeedPlan);
    ASSERT_TRUE(listWith(w.window, progress));
    // With 5 of 5 sections learned the row says "Done" in place of the count.
    EXPECT_EQ(listWith(w.window, progress)->textOf(progress), "Done");
}

TEST_F(LearningPageTest, TodayRailPanelStudiesAPlan) {
    std::vector<QString> went;
    ControlWindow w(AppLocalizations::en());
    w.add(new LearningPlanRailPanel(c, [&](const QString& id) { went.push_back(id); }, w.body));
    w.show();
    // A title of blanks only must not leave an empty row, so the general name takes its place.
    db->execute("UPDATE learning_material SET title = '  ' WHERE id = ?", {kGuide});
    settle();
    const QString seed = QString::fromStdString(kSeedPlan);
    ASSERT_TRUE(listWith(w.window, "rail-learning-plan-item-" + seed));
    EXPECT_EQ(listWith(w.window, "rail-learning-plan-item-" + seed)->toolTipOf("rail-learning-plan-item-" + seed),
              "Learning Plan");
    press(w.window, "rail-learning-start-" + seed);
    // Starting does two things: it asks the shell to go to the learning page, and it sets tab and
    // plan in the controller so that the page opens on the right course.
    EXPECT_EQ(went, std::vector<QString>{"learning"});
    EXPECT_EQ(controller().state().tab, LearningPageTab::study);
    EXPECT_EQ(controller().state().planId, std::optional<std::string>(kSeedPlan));

    learning().setPlanStatus(kSeedPlan, "done");
    settle();
    EXPECT_EQ(textOf(w.window, "rail-learning-plan-empty"), "Add to plan");
    // Added to a window already on screen, to show that both panels have the same text when no
    // plan is active.
    auto* section = new LearningPlanSection(c, {}, w.body);
    w.column->insertWidget(0, section);
    settle();
    EXPECT_EQ(textOf(*section, "learning-plan-empty"), "Add to plan");
}

TEST_F(LearningPageTest, DownloadedAndFavoritePanels) {
    const auto root = c.read(learningDownloadRootProvider);
    std::filesystem::create_directories(root);
    const std::string kept = (root / "kept.md").string();
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    std::ofstream(kept) << "# x\n";
    learning().markDownloaded(kGuide, kept);
    // A record whose file was never created, for the removal further down.
    learning().markDownloaded(kWords, (root / "gone.md").string());
    learning().setFavorite(kWords, true);
    ControlWindow w;
    w.add(new LearningDownloadedPanel(c, w.body));
    w.add(new LearningFavoritesPanel(c, w.body));
    w.add(new LearningResourceSection(c, w.body));
    w.show();
    const QString guide = QString::fromStdString(kGuide), words = QString::fromStdString(kWords);
    ASSERT_TRUE(hasRow(w.window, "learning-downloaded-item-" + guide));
    ASSERT_TRUE(listWith(w.window, "learning-downloaded-open-" + guide));
    EXPECT_EQ(listWith(w.window, "learning-downloaded-open-" + guide)->textOf("learning-downloaded-open-" + guide), "打开");
    press(w.window, "learning-downloaded-open-" + guide);
    // The opener receives the recorded path unchanged, and only once.
    EXPECT_EQ(opened, std::vector<QString>{QString::fromStdString(kept)});

    // A file already gone: the record is cleared all the same.
    press(w.window, "learning-downloaded-remove-" + words);
    EXPECT_FALSE(learning().findMaterial(kWords)->downloadedPath);
    EXPECT_FALSE(hasRow(w.window, "learning-downloaded-item-" + words));
    press(w.window, "learning-downloaded-remove-" + guide);
    // A file inside the download folder is deleted together with its record.
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_EQ(textOf(w.window, "learning-downloaded-empty"), "还没有下载过的资料");

    EXPECT_EQ(textOf(w.window, "learning-material-favorite-" + words), "★");
    press(w.window, "learning-favorite-remove-" + words);
    EXPECT_EQ(learning().findMaterial(kWords)->favorite, 0);
    // The star on the card follows a removal made in the favorites panel, since both show the same
    // stored flag.
    EXPECT_EQ(textOf(w.window, "learning-material-favorite-" + words), "☆");
    EXPECT_EQ(textOf(w.window, "learning-favorites-empty"), "还没有收藏的资料");
}

TEST_F(LearningPageTest, RemovingADownloadOutsideTheFolderKeepsTheRecord) {
    // A second folder, so the file lies outside the download root.
    TempDir elsewhere;
    const std::string outside = elsewhere.file("mine.md").string();
    std::ofstream(outside) << "# x\n";
    learning().markDownloaded(kGuide, outside);
    ControlWindow w;
    w.add(new LearningDownloadedPanel(c, w.body));
    w.show();
    press(w.window, "learning-downloaded-remove-" + QString::fromStdString(kGuide));
    // Removing deletes files only below the download root. When that is refused the record and its
    // row stay too, or the file would be left with nothing pointing to it.
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(learning().findMaterial(kGuide)->downloadedPath);
    EXPECT_TRUE(hasRow(w.window, "learning-downloaded-item-" + QString::fromStdString(kGuide)));

    // A copy recorded elsewhere (the handout loader) is listed at once.
    learning().markDownloaded(kWords, outside);
    settle();
    EXPECT_TRUE(hasRow(w.window, "learning-downloaded-item-" + QString::fromStdString(kWords)));
}

TEST_F(LearningPageTest, RailRowsAreReachedAndPressedFromTheKeyboard) {
    learning().setFavorite(kWords, true);
    learning().setFavorite(kGuide, true);
    ControlWindow w(AppLocalizations::en());
    w.add(new LearningFavoritesPanel(c, w.body));
    w.show();
    auto* list = w.window.findChild<LearningRowList*>("learning-favorites-list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_FALSE(list->accessibleName().isEmpty());
    // Focus alone selects the first row, so the arrow key has a place to start from.
    list->setFocus();
    settle();
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    // The spoken description ends with what Return will do on this row.
    EXPECT_TRUE(list->accessibleDescription().endsWith(AppLocalizations::en().learningUnfavorite()));
    // The title is the part before the first separator. It is kept now because the row is gone
    // after the key press.
    const QString second = list->accessibleDescription().section(QStringLiteral(" · "), 0, 0);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    // The second row's material is no favorite any more; the first still is.
    int favorites = 0;
    // The order of the rows is not assumed: whichever material lost its flag must be the one whose
    // title was read from the second row.
    for (const std::string& id : {kWords, kGuide}) {
        const auto m = learning().findMaterial(id);
        if (m->favorite == 1) ++favorites;
        else EXPECT_EQ(QString::fromStdString(m->title), second);
    }
    EXPECT_EQ(favorites, 1);
}

TEST(LearningContentsDialogTest, ALongCourseIsOnePaintedListPickedByKeyOrClick) {
    ControlWindow w(AppLocalizations::en(), false, {900, 700});
    w.show();
    // The real launcher and not the scripted one, so an actual dialog opens and blocks until
    // something is picked.
    QtLearningLauncher dialogs;
    std::vector<LearningContentsEntry> entries;
    for (int i = 1; i <= 100; ++i)
        entries.push_back({QString("s%1").arg(i), QString("Section %1 · Word %1").arg(i), i <= 2});
    const std::function<void(LearningRowList*)> ways[] = {
        [](LearningRowList* list) {
            list->setFocus();
            // Home makes the start independent of the row the list opens on. Two steps down from
            // index 0 reach index 2, which is "s3".
            QTest::keyClick(list, Qt::Key_Home);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            EXPECT_TRUE(list->accessibleDescription().startsWith("Section 3"));
            QTest::keyClick(list, Qt::Key_Return);
        },
        [](LearningRowList* list) {
            QTest::mouseClick(list, Qt::LeftButton, {}, list->rectOf("learning-study-toc-item-s2").center());
        },
    };
    std::vector<std::optional<QString>> picks;
    for (const auto& way : ways) {
        // learningContents() does not return before the dialog closes, so the pick is queued first
        // and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* list = w.window.findChild<LearningRowList*>("learning-study-toc-list");
            ASSERT_TRUE(list);
            EXPECT_EQ(list->rowCount(), 100);
            // A hundred rows without a child widget: the list paints them all itself.
            EXPECT_EQ(list->findChildren<QWidget*>().size(), 0); // no widget per row
            EXPECT_EQ(list->textOf("learning-study-toc-item-s100"), "Section 100 · Word 100");
            // Taller than the dialog: the scroll shows a part of it.
            EXPECT_GT(list->height(), 520);
            // With this variable set the same run also leaves a picture of the open dialog;
            // otherwise nothing is saved.
            if (const QString dir = qEnvironmentVariable("ZENPLOT_LIVE_SHOT_DIR"); !dir.isEmpty())
                list->window()->grab().toImage().save(dir + "/contents-dialog.png");
            way(list);
        });
        picks.push_back(dialogs.learningContents(w.body, entries));
    }
    // The picks come back in the order of the ways: "s3" by keyboard, then "s2" by mouse. The
    // second also shows that an entry already learned can be chosen.
    EXPECT_EQ(picks, (std::vector<std::optional<QString>>{QString("s3"), QString("s2")}));
}
