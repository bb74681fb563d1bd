/*
 * Drives the phone's material form and its study and backfill sheet through their widgets, then
 * checks the messages shown and the rows left in the database. The test fixtures open a sheet in
 * the phone window, type and press by object name, and hold the sheet in a QPointer that turns
 * null once a sheet has closed and been deleted. Time moves only when a test moves it: the clock
 * is a plain value and timers are fired by hand. Answers for the date picker are queued before its
 * button is pressed. Failed writes come from a database trigger that a test sets and later drops.
 */
#include "apps/desktop/src/phone/MobileLearningMaterialSheet.h"
#include "apps/desktop/src/phone/MobileLearningSessionSheet.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "core_domain/Dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// The phone fixture with a study clock the test moves (local time and steady reading together).
struct LearningSheetFixture : MobileFixture {
    // The provider's lambda returns this value at each call, so a change made between two steps is
    // what the sheet reads next.
    LearningStudyInstant now;

    // The base fixture and the study clock get the same hour and minute, so both agree on the time
    // of day. The steady reading starts at 1'000'000 instead of 0, so a sheet that showed the raw
    // reading as elapsed time would be caught.
    explicit LearningSheetFixture(int hour = 9, int minute = 0)
        : MobileFixture(localMillis(2025, 3, 4, hour, minute)),
          now{QDateTime(QDate(2025, 3, 4), QTime(hour, minute)), 1'000'000} {
        // The lambda keeps this, so the fixture must stay where it was built. The override comes
        // before any sheet that could read the clock.
        container.override(learningStudyClockProvider, LearningStudyClock([this] { return now; }));
        window.show();
        settle();
    }
    // Moves both readings but fires no timer; a test that needs a refreshed elapsed line has to
    // fire the tick itself.
    void pass(std::int64_t ms) {
        now.local = now.local.addMSecs(ms);
        now.monotonicMs += ms;
    }
    LearningRepository& learning() { return repos().learning; }
    // Makes inserts into one table abort with "disk full", so the failure comes out of the
    // database itself. Updates and deletes still work. The trigger name is fixed, so one fault has
    // to be mended before the next is set.
    void fault(const char* table) {
        db->executeScript(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table +
                          " BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    }
    // Needs a fault in place, since dropping a trigger that does not exist is an error.
    void mend() { db->executeScript("DROP TRIGGER refuse;"); }
    // Uses the watch as a single read: the callback fills rows before watchSections returns, and
    // the subscription handle ends with the function. Callers get a copy that later writes do not
    // change.
    std::vector<LearningSectionData> sectionsOf(const std::string& material) {
        std::vector<LearningSectionData> rows;
        auto handle = learning().watchSections(material, [&rows](const auto& r) { rows = r; });
        return rows;
    }
};

// A missing button gives a text no button carries, so the comparison fails with a readable value
// instead of a null access.
QString buttonText(QWidget* root, const QString& key) {
    auto* b = root->findChild<QPushButton*>(key);
    return b ? b->text() : QStringLiteral("<none>");
}

// A missing label and a hidden one both give an empty string, so "" means that no message is
// showing. isHidden looks at the label's own state, not at whether its parents are on screen.
QString errorOf(QWidget* sheet, const QString& key) {
    auto* l = sheet->findChild<QLabel*>(key);
    return l && !l->isHidden() ? l->text() : QString();
}

struct MaterialSheetTest : ::testing::Test {
    LearningSheetFixture f;
    // Null after the sheet is deleted, which is how the tests tell a completed save from one that
    // was refused.
    QPointer<MobileLearningMaterialSheet> sheet;

    MobileLearningMaterialSheet* open() {
        sheet = new MobileLearningMaterialSheet(f.container, f.window.body);
        openMobileSheet(f.container, f.window.body, sheet);
        settle();
        return sheet;
    }
    // Sets only the two texts a valid form still needs; sections, minutes, weekdays and start day
    // keep their starting values.
    void fill(const QString& category, const QString& title) {
        f.type("mobile-learning-material-category", category);
        f.type("mobile-learning-material-name", title);
    }
    // Settles after the press so that a sheet closed by the save is gone before the test looks at
    // the pointer.
    void save() {
        f.press("mobile-learning-material-save");
        settle();
    }
    // Also empty when the sheet is gone, so a test that expects a message should first assert that
    // the sheet is still there.
    QString error() { return sheet ? errorOf(sheet, "mobile-learning-material-error") : QString(); }
    std::size_t materials() { return f.db->learningMaterial().select().size(); }
    std::vector<LearningPlanData> plans() { return f.db->learningPlan().select(); }
    // Returns the first match, so tests that save several times give each material its own title.
    std::optional<LearningMaterialData> materialNamed(const std::string& title) {
        for (const auto& m : f.db->learningMaterial().select())
            if (m.title == title) return m;
        return std::nullopt;
    }
    std::optional<LearningPlanData> planOf(const std::string& materialId) {
        for (const auto& p : plans())
            if (p.materialId == materialId) return p;
        return std::nullopt;
    }
};

// Every case starts from a form that would be accepted and spoils one thing, so the message can
// only come from that edit.
TEST_F(MaterialSheetTest, RefusedFormsShowTheirMessageAndWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(MaterialSheetTest&)> edit;
        QString message;
    };
    // Shared by the daily minutes and both section cases; a section with a blank title gets this
    // message too.
    const QString minutes = "Minutes must be greater than 0";
    const Case cases[] = {
        {"blank category", [](MaterialSheetTest& t) { t.f.type("mobile-learning-material-category", "  "); }, "Required"},
        {"blank title", [](MaterialSheetTest& t) { t.f.type("mobile-learning-material-name", ""); }, "Required"},
        {"ftp source", [](MaterialSheetTest& t) { t.f.type("mobile-learning-material-url", "ftp://example.org/a.md"); },
         "Source URL must be an http(s) link"},
        {"daily 0", [](MaterialSheetTest& t) { t.f.type("mobile-learning-material-daily", "0"); }, minutes},
        {"daily -5", [](MaterialSheetTest& t) { t.f.type("mobile-learning-material-daily", "-5"); }, minutes},
        {"daily abc", [](MaterialSheetTest& t) { t.f.type("mobile-learning-material-daily", "abc"); }, minutes},
        {"section without title",
         [](MaterialSheetTest& t) { t.f.type("mobile-learning-material-section-title-1", " "); }, minutes},
        {"section of 0 minutes",
         [](MaterialSheetTest& t) { t.f.type("mobile-learning-material-section-minutes-0", "0"); }, minutes},
        {"no study day",
         [](MaterialSheetTest& t) {
             // All seven days start chosen, so one press on each leaves none.
             for (int d = 1; d <= 7; ++d) t.f.press(QString("mobile-learning-material-weekday-%1").arg(d));
         },
         "Pick at least one weekday"},
    };
    // Row counts are compared with these, not with zero, so the test does not depend on what the
    // database starts with.
    const auto before = materials();
    const auto plansBefore = plans().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        fill("Languages", "Spanish");
        c.edit(*this);
        save();
        // Asserted first, because error() would give an empty string for a closed sheet and
        // sheet->result() would go through a null pointer.
        ASSERT_TRUE(sheet);
        EXPECT_EQ(error(), c.message);
        EXPECT_EQ(materials(), before);
        EXPECT_FALSE(sheet->result());
        sheet->close();
        settle();
    }
    // Checked once after the loop; a plan written by any of the cases would still be counted here.
    EXPECT_EQ(plans().size(), plansBefore);
}

TEST_F(MaterialSheetTest, WithoutListedCategoriesTheCategoryStartsBlank) {
    // Archived categories are not listed, so the form has none to start with. fill() is not used
    // below because it would type a category and hide the refusal.
    f.db->execute("UPDATE learning_category SET archived = 1");
    open();
    EXPECT_EQ(f.find<QLineEdit>("mobile-learning-material-category")->text(), "");
    f.type("mobile-learning-material-name", "Spanish");
    save();
    EXPECT_EQ(error(), "Required");
}

TEST_F(MaterialSheetTest, SaveWritesCategoryMaterialSectionsAndPlanInOrder) {
    const std::string existing = f.learning().upsertCategory("Languages");
    // Counted after "Languages" was stored, so the check at the end sees only what the two saves
    // added.
    const auto categoriesBefore = f.db->learningCategory().select().size();
    struct Case {
        QString category;
        bool reused;
    };
    // Exactly the listed name is the same category; a case difference is another one.
    for (const Case& c : {Case{"Languages", true}, Case{"languages", false}}) {
        SCOPED_TRACE(c.category.toStdString());
        // The category is part of the title, so the second round cannot find the first round's
        // material.
        const std::string title = "Spanish " + c.category.toStdString();
        open();
        // Attached before saving, because the sheet is deleted by a successful save; the spy keeps
        // the recorded signal after that.
        QSignalSpy saved(sheet.data(), &MobileLearningMaterialSheet::saved);
        // The trailing spaces must be gone from the signal and from the stored title, which are
        // both compared with the plain title.
        fill(c.category, QString::fromStdString(title) + "  ");
        // Each section has one field changed and one left alone, so the starting values, 15
        // minutes and the numbered title, are checked along with the typed ones.
        f.type("mobile-learning-material-section-title-0", "Greetings");
        f.type("mobile-learning-material-section-minutes-1", " 20 ");
        f.press("mobile-learning-material-weekday-2");
        f.press("mobile-learning-material-weekday-7");
        f.type("mobile-learning-material-daily", "45");
        // The answer has to be queued before the press, which is when the picker asks for it.
        f.script().dates.push_back(QDate(2025, 3, 10));
        f.press("mobile-learning-material-startday");
        EXPECT_EQ(buttonText(sheet, "mobile-learning-material-startday"), "2025-03-10");
        save();
        ASSERT_FALSE(sheet);
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved.at(0).at(0).toString().toStdString(), title);
        const auto material = materialNamed(title);
        ASSERT_TRUE(material);
        // Compares two booleans: the first round must land in the existing category, the second
        // must not.
        EXPECT_EQ(material->categoryId == existing, c.reused);
        // An address left blank is stored as no value, not as an empty text.
        EXPECT_FALSE(material->source);
        const auto sections = f.sectionsOf(material->id);
        ASSERT_EQ(sections.size(), 2u);
        EXPECT_EQ(sections[0].title, "Greetings");
        EXPECT_EQ(sections[0].minutes, 15);
        EXPECT_EQ(sections[1].title, "第 2 节");
        EXPECT_EQ(sections[1].minutes, 20);
        const auto plan = planOf(material->id);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->dailyMinutes, 45);
        // All days are 127; taking away Tuesday (bit 1, 2) and Sunday (bit 6, 64) leaves 61, which
        // is 0b0111101.
        EXPECT_EQ(plan->weekdayMask, 0b0111101); // Tuesday and Sunday off
        EXPECT_EQ(plan->startDay, "2025-03-10");
        EXPECT_EQ(plan->status, "active");
        EXPECT_FALSE(plan->remindMinute);
    }
    // Only "languages" is new; "Languages" was reused.
    EXPECT_EQ(f.db->learningCategory().select().size(), categoriesBefore + 1);
}

TEST_F(MaterialSheetTest, DefaultCategoryAndHttpsSourceAreStored) {
    std::vector<LearningCategoryData> categories;
    // Reads the categories in listed order, since the form is expected to start with the first of
    // them.
    auto handle = f.learning().watchCategories([&](const auto& r) { categories = r; });
    ASSERT_FALSE(categories.empty());
    open();
    EXPECT_EQ(f.find<QLineEdit>("mobile-learning-material-category")->text().toStdString(), categories.front().name);
    f.type("mobile-learning-material-name", "Handbook");
    // The spaces around the address must be trimmed before it is stored.
    f.type("mobile-learning-material-url", " https://example.org/handbook.md ");
    save();
    ASSERT_FALSE(sheet);
    const auto material = materialNamed("Handbook");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->categoryId, categories.front().id);
    EXPECT_EQ(material->source.value_or(""), "https://example.org/handbook.md");
}

TEST_F(MaterialSheetTest, RemindersNeedAStartTimeAndAClearedTimeSavesNone) {
    open();
    auto* pc = f.find<QCheckBox>("mobile-learning-notify-pc");
    auto* phone = f.find<QCheckBox>("mobile-learning-notify-mobile");
    auto* time = f.find<TimeField>("mobile-learning-material-starttime");
    ASSERT_TRUE(pc && phone && time);
    EXPECT_FALSE(pc->isEnabled());
    EXPECT_FALSE(f.find<QLabel>("mobile-learning-notify-hint")->isHidden());
    // QComboBox sends activated only when a user picks an entry, not when code sets the index, so
    // the test emits it. Entry 19 is the hour 19.
    Q_EMIT time->hourBox()->activated(19);
    settle();
    ASSERT_TRUE(time->value());
    ASSERT_TRUE(pc->isEnabled());
    pc->click();
    phone->click();
    settle();
    EXPECT_TRUE(pc->isChecked());
    // Clearing the time has to untick the boxes as well as disable them; otherwise the plan could
    // ask for notices without having a time for them.
    time->clearButton()->click();
    settle();
    EXPECT_FALSE(pc->isChecked());
    EXPECT_FALSE(pc->isEnabled());
    fill("Languages", "Cleared");
    save();
    ASSERT_FALSE(sheet);
    const auto plan = planOf(materialNamed("Cleared")->id);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->remindMinute);
    EXPECT_EQ(plan->notifyPc, 0);
    EXPECT_EQ(plan->notifyMobile, 0);

    open();
    // The first sheet was deleted with its time field, so the pointer is fetched again from the
    // new one.
    time = f.find<TimeField>("mobile-learning-material-starttime");
    Q_EMIT time->hourBox()->activated(19);
    settle();
    f.find<QCheckBox>("mobile-learning-notify-mobile")->click();
    fill("Languages", "Timed");
    save();
    ASSERT_FALSE(sheet);
    const auto timed = planOf(materialNamed("Timed")->id);
    ASSERT_TRUE(timed);
    // The reminder is a minute of the day: 1140 to 1199 give 19, so the minute part is left open.
    // A missing value becomes -1 / 60 = 0 and fails.
    EXPECT_EQ(timed->remindMinute.value_or(-1) / 60, 19);
    EXPECT_EQ(timed->notifyPc, 0);
    EXPECT_EQ(timed->notifyMobile, 1);
}

// A failed write keeps what went before it; Save again goes on from there with one material.
TEST_F(MaterialSheetTest, SaveAfterAFailedWriteContinuesWithTheSameMaterial) {
    // The form writes category, material, sections and plan in that order. A refused plan leaves
    // the sections stored, while a refused section leaves only category and material, so the two
    // rounds resume from different points.
    for (const char* table : {"learning_plan", "learning_section"}) {
        SCOPED_TRACE(table);
        const std::string title = std::string("Resumed after ") + table;
        open();
        fill("Fresh category", QString::fromStdString(title));
        f.fault(table);
        save();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(error().startsWith("Download failed: ")) << error().toStdString();
        EXPECT_TRUE(error().contains("disk full")) << error().toStdString();
        EXPECT_TRUE(f.find<QPushButton>("mobile-learning-material-save")->isEnabled());
        ASSERT_TRUE(materialNamed(title));
        // The stored material's fields show what was stored; the sections may still change.
        EXPECT_TRUE(f.find<QLineEdit>("mobile-learning-material-name")->isReadOnly());
        // Changes a section between the two saves. The resumed save must write this text instead
        // of keeping or doubling what the first attempt stored, which the count of two below
        // confirms.
        f.type("mobile-learning-material-section-title-0", "Corrected");
        f.mend();
        save();
        ASSERT_FALSE(sheet);
        int same = 0;
        // Adds a bool for each row, so same counts the materials with this title; a retry that
        // started over would make it 2.
        for (const auto& m : f.db->learningMaterial().select()) same += m.title == title;
        EXPECT_EQ(same, 1);
        const auto material = materialNamed(title);
        const auto stored = f.sectionsOf(material->id);
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].title, "Corrected");
        EXPECT_TRUE(planOf(material->id));
    }
    // The name was typed in both rounds and saved four times in all, yet must exist once.
    int fresh = 0;
    for (const auto& c : f.db->learningCategory().select()) fresh += c.name == "Fresh category";
    EXPECT_EQ(fresh, 1);
}

TEST_F(MaterialSheetTest, TheLastSectionCannotBeRemovedAndNewOnesCountOn) {
    open();
    // The form starts with two sections. Removing the first moves the second to index 0, where it
    // keeps its title.
    f.press("mobile-learning-material-section-remove-0");
    EXPECT_EQ(f.find<QLineEdit>("mobile-learning-material-section-title-0")->text(), "第 2 节");
    EXPECT_FALSE(f.find<QPushButton>("mobile-learning-material-section-remove-0")->isEnabled());
    // The disabled button cannot be pressed, so the method is called directly to show that it
    // refuses the last section too.
    sheet->removeSection(0);
    settle();
    ASSERT_TRUE(f.find<QLineEdit>("mobile-learning-material-section-title-0"));
    f.press("mobile-learning-material-add-section");
    // The number comes from the count of rows, one left plus the new one, so the title may repeat
    // the one that is already there.
    EXPECT_EQ(f.find<QLineEdit>("mobile-learning-material-section-title-1")->text(), "第 2 节");
    EXPECT_EQ(f.find<QLineEdit>("mobile-learning-material-section-minutes-1")->text(), "15");
    EXPECT_TRUE(f.find<QPushButton>("mobile-learning-material-section-remove-0")->isEnabled());
}

TEST_F(MaterialSheetTest, StartDayStaysWithinAYearOfToday) {
    open();
    // 366 days after today, 2025-03-04, so just outside the year; the button keeps today's date.
    f.script().dates.push_back(QDate(2026, 3, 5));
    f.press("mobile-learning-material-startday");
    EXPECT_EQ(buttonText(sheet, "mobile-learning-material-startday"), "2025-03-04");
    // 364 days before today, so inside the year and accepted even though it lies in the past.
    f.script().dates.push_back(QDate(2024, 3, 5));
    f.press("mobile-learning-material-startday");
    EXPECT_EQ(buttonText(sheet, "mobile-learning-material-startday"), "2024-03-05");
}

// One material with a 25-minute, a 0-minute (as handed over) and a 30-minute section under an active plan.
struct SessionSheetTest : ::testing::Test {
    LearningSheetFixture f;
    std::string material;
    std::string plan;
    std::vector<LearningSectionData> sections;
    QPointer<MobileLearningSessionSheet> sheet;

    // The time is a parameter so that a derived fixture can run the same setup late in the day.
    // Material, sections and plan are stored before any sheet is opened on them.
    explicit SessionSheetTest(int hour = 9, int minute = 0) : f(hour, minute) {
        auto& l = f.learning();
        material = l.upsertMaterial(l.upsertCategory("Course"), "Guitar");
        // Warm-up is stored with 5 minutes; only the copy handed to the sheet is later set to 0.
        l.replaceSections(material, {{"Chords", 25}, {"Warm-up", 5}, {"Scales", 30}});
        plan = l.createPlan({.dailyMinutes = 30, .materialId = material, .startDay = "2025-03-03", .weekdayMask = 127});
        sections = f.sectionsOf(material);
        // The table refuses empty sections, but the sheet is handed a row and must cope.
        sections[1].minutes = 0;
    }
    // Study mode gets its one section and an empty list; backfill below gets no single section and
    // the list to choose from.
    void study(const LearningSectionData& section) {
        sheet = new MobileLearningSessionSheet(f.container, MobileLearningSessionMode::study, material, "Guitar", plan,
                                               section, {}, f.window.body);
        openMobileSheet(f.container, f.window.body, sheet);
        settle();
    }
    void backfill(std::vector<LearningSectionData> list) {
        sheet = new MobileLearningSessionSheet(f.container, MobileLearningSessionMode::backfill, material, "Guitar",
                                               plan, std::nullopt, std::move(list), f.window.body);
        openMobileSheet(f.container, f.window.body, sheet);
        settle();
    }
    // Serves the result label as well as the error label; a hidden label or a closed sheet gives
    // an empty string.
    QString text(const QString& key) { return sheet ? errorOf(sheet, key) : QString(); }
    // Keeps only items whose origin starts with "learning:", so other entries of that day cannot
    // upset the counts.
    std::vector<PlanItemData> learningItems(const std::string& date) {
        std::vector<PlanItemData> out;
        for (const auto& item : f.planOf(date))
            if (item.originRef && item.originRef->starts_with("learning:")) out.push_back(item);
        return out;
    }
    // Done for the plan, on whichever day the section was placed.
    bool sectionDone(const std::string& sectionId) {
        for (const auto& s : f.db->learningSession().select())
            if (s.planId == plan && s.sectionId == sectionId && s.status == "done") return true;
        return false;
    }
    // Items and sessions are separate records of the same study, so both are cleared between
    // cases; material, sections and plan stay.
    void forgetRecords() {
        f.db->execute("DELETE FROM plan_item");
        f.db->execute("DELETE FROM learning_session");
    }
    // The sheet's own tick; the window's failure notice has a timer of its own.
    bool ticking() {
        for (auto* t : f.timers.armed())
            if (sheet && t->parent() == sheet) return true;
        return false;
    }
};

TEST_F(SessionSheetTest, StopRecordsAtLeastTheSectionLength) {
    struct Case {
        int section;
        std::int64_t ms;
        int shown, end;
    };
    // Started at 09:00 each time; a 0-minute section counts as 15 for the shown minutes only (the
    // repository gives its item the one minute an item needs).
    const Case cases[] = {{0, 40'000, 25, 565}, {0, 31 * 60'000, 31, 571}, {1, 40'000, 15, 541}};
    // From 09:00, minute 540: 40 seconds on the 25-minute section are raised to 25 and end at 565,
    // while 31 minutes exceed its length and end at 571.
    for (const auto& c : cases) {
        const auto& section = sections[static_cast<std::size_t>(c.section)];
        SCOPED_TRACE(section.title + " " + std::to_string(c.ms));
        forgetRecords();
        // The previous case moved the clock forward, so it is set back for the item to start at
        // 540 again. The steady reading is left to run on.
        f.now.local = QDateTime(QDate(2025, 3, 4), QTime(9, 0));
        study(section);
        // The line shows the minutes as handed over, so the empty section reads 0 min even though
        // its recording reports 15.
        EXPECT_EQ(textOf(sheet, "mobile-learning-session-section"),
                  QString::fromStdString(section.title) + " · " + QString::number(section.minutes) + " min");
        f.press("mobile-learning-study-start");
        // The start is kept by the provider's timer under plan, material and section, outside the
        // sheet.
        ASSERT_TRUE(f.container.read(learningStudyTimerProvider)->startOf(plan, material, section.id));
        f.pass(c.ms);
        f.press("mobile-learning-study-stop");
        EXPECT_EQ(text("mobile-learning-session-result"), QString("Recorded %1 min").arg(c.shown));
        EXPECT_EQ(text("mobile-learning-session-error"), "");
        const auto items = learningItems("2025-03-04");
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].status, "done");
        EXPECT_EQ(items[0].plannedStart.value_or(-1), 540);
        EXPECT_EQ(items[0].plannedEnd.value_or(-1), c.end);
        // The origin names the material and the section but not the plan.
        EXPECT_EQ(items[0].originRef.value_or(""), "learning:" + material + ":" + section.id);
        EXPECT_TRUE(sectionDone(section.id));
        // A successful Stop removes the kept start.
        EXPECT_FALSE(f.container.read(learningStudyTimerProvider)->startOf(plan, material, section.id));
        // Saved: Start is offered again.
        EXPECT_TRUE(f.find<QPushButton>("mobile-learning-study-start"));
        sheet->close();
        settle();
    }
}

TEST_F(SessionSheetTest, ElapsedLineFollowsTheTickAndClosingStopsIt) {
    study(sections[0]);
    EXPECT_EQ(textOf(sheet, "mobile-learning-session-elapsed"), "0 s elapsed");
    f.press("mobile-learning-study-start");
    for (int i = 0; i < 3; ++i) {
        // The clock moves first and the tick follows, since the line is refreshed by the tick.
        // Exactly one armed timer each time shows that ticks do not pile up.
        f.pass(1000);
        const auto armed = f.timers.armed();
        ASSERT_EQ(armed.size(), 1u);
        armed.front()->fire();
    }
    EXPECT_EQ(textOf(sheet, "mobile-learning-session-elapsed"), "3 s elapsed");
    // Closing while a session runs is not a Stop: the tick ends and no item is written.
    f.press("mobile-learning-session-close");
    EXPECT_FALSE(sheet);
    EXPECT_TRUE(f.timers.armed().empty());
    EXPECT_TRUE(learningItems("2025-03-04").empty());
    // The started session stays registered until a later Stop of the same section.
    EXPECT_TRUE(f.container.read(learningStudyTimerProvider)->startOf(plan, material, sections[0].id));
}

TEST_F(SessionSheetTest, AFailedStopKeepsTheStartAndTheNextStopWritesNoSecondItem) {
    study(sections[0]);
    f.press("mobile-learning-study-start");
    f.pass(60'000);
    // The plan item goes into another table and is still written, so this failure leaves the item
    // without its finished session.
    f.fault("learning_session");
    f.press("mobile-learning-study-stop");
    EXPECT_TRUE(text("mobile-learning-session-error").startsWith("Download failed: "));
    EXPECT_EQ(text("mobile-learning-session-result"), "");
    // Stop is still offered, so the user can try again, but the tick has already ended.
    ASSERT_TRUE(f.find<QPushButton>("mobile-learning-study-stop"));
    EXPECT_FALSE(ticking());
    EXPECT_EQ(learningItems("2025-03-04").size(), 1u);
    f.mend();
    // The second Stop must use the item left by the first. One minute was studied, so the
    // section's 25 minutes are reported.
    f.press("mobile-learning-study-stop");
    EXPECT_EQ(text("mobile-learning-session-result"), "Recorded 25 min");
    EXPECT_EQ(learningItems("2025-03-04").size(), 1u);
    EXPECT_TRUE(sectionDone(sections[0].id));
}

// 23:50 is minute 1430, too late for a 30-minute span to fit before 1439.
struct LateSessionSheetTest : SessionSheetTest {
    LateSessionSheetTest() : SessionSheetTest(23, 50) {}
};

TEST_F(LateSessionSheetTest, BackfillSpansFitTheDay) {
    struct Case {
        QDate date;
        QString minutes;
        int start, end;
    };
    // 23:50 today: from 1439 − 30; another day from 09:00, unless that runs past midnight.
    const Case cases[] = {
        {QDate(2025, 3, 4), "30", 1409, 1439},
        {QDate(2025, 3, 3), " 30 ", 540, 570},
        {QDate(2025, 2, 20), "1000", 439, 1439},
    };
    // For today, 1430 + 30 would pass 1439, so the span is moved back to 1409. For the 1000-minute
    // case, 540 + 1000 = 1540 passes it too, so the start becomes 1439 − 1000 = 439.
    for (const auto& c : cases) {
        const std::string date = isoDate(c.date);
        SCOPED_TRACE(date);
        forgetRecords();
        backfill(sections);
        // The sheet starts on today's date, so only the other days go through the picker.
        if (c.date != QDate(2025, 3, 4)) {
            f.script().dates.push_back(c.date);
            f.press("mobile-learning-backfill-date");
        }
        EXPECT_EQ(buttonText(sheet, "mobile-learning-backfill-date").toStdString(), date);
        // The button's name ends in the section's id. The third section is pressed because the
        // first is already chosen when the sheet opens.
        f.press("mobile-learning-backfill-section-" + QString::fromStdString(sections[2].id));
        f.type("mobile-learning-backfill-minutes", c.minutes);
        f.press("mobile-learning-backfill-save");
        EXPECT_EQ(text("mobile-learning-session-result"), QString("Backfilled %1 min").arg(c.minutes.trimmed()));
        // Looked up under the chosen date, so an item filed under today would be missed and fail
        // the count.
        const auto items = learningItems(date);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].plannedStart.value_or(-1), c.start);
        EXPECT_EQ(items[0].plannedEnd.value_or(-1), c.end);
        EXPECT_EQ(items[0].status, "done");
        EXPECT_TRUE(sectionDone(sections[2].id));
        sheet->close();
        settle();
    }
}

TEST_F(SessionSheetTest, BackfillTwiceIsOneItemAndBothReportSuccess) {
    backfill(sections);
    // The first section is chosen at first.
    EXPECT_TRUE(f.find<QPushButton>("mobile-learning-backfill-section-" + QString::fromStdString(sections[0].id))
                    ->isChecked());
    // The second save repeats the same section on the same day. It must report success again
    // without adding an item. The untouched field gives 15 minutes, not the section's own 25.
    for (int i = 0; i < 2; ++i) {
        f.press("mobile-learning-backfill-save");
        EXPECT_EQ(text("mobile-learning-session-result"), "Backfilled 15 min");
        EXPECT_EQ(text("mobile-learning-session-error"), "");
    }
    const auto items = learningItems("2025-03-04");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].plannedStart.value_or(-1), 540);
}

TEST_F(SessionSheetTest, BackfillRefusesMissingSectionsBadMinutesAndFutureDates) {
    // A sheet with no sections still opens; the refusal comes only on Save.
    backfill({});
    f.press("mobile-learning-backfill-save");
    EXPECT_EQ(text("mobile-learning-session-error"), "This material has no sections yet.");
    sheet->close();
    settle();
    backfill(sections);
    // One sheet is used for all four texts, as a refused save leaves it open. Zero, negative,
    // non-numeric and empty input share one message.
    for (const char* minutes : {"0", "-5", "abc", ""}) {
        SCOPED_TRACE(minutes);
        f.type("mobile-learning-backfill-minutes", minutes);
        f.press("mobile-learning-backfill-save");
        EXPECT_EQ(text("mobile-learning-session-error"), "Minutes must be greater than 0");
    }
    EXPECT_TRUE(learningItems("2025-03-04").empty());
    // Tomorrow is refused and the button keeps today, since a backfill records study that has
    // already happened.
    f.script().dates.push_back(QDate(2025, 3, 5));
    f.press("mobile-learning-backfill-date");
    EXPECT_EQ(buttonText(sheet, "mobile-learning-backfill-date"), "2025-03-04");
    // The recorded request shows that the picker was opened on the sheet's current date.
    EXPECT_EQ(f.script().calendarDateRequests.back(), QDate(2025, 3, 4));
}

TEST_F(SessionSheetTest, ChineseTextsFollowTheLanguage) {
    // The fixture's own window is English. The sheet goes into this second window with the same
    // container, so the Chinese texts show that the language follows the window it is placed in.
    ControlWindow zh(AppLocalizations::zh(), false, {390, 844});
    zh.show();
    auto* s = new MobileLearningSessionSheet(f.container, MobileLearningSessionMode::study, material, "Guitar", plan,
                                             sections[0], {}, zh.body);
    openMobileSheet(f.container, zh.body, s);
    settle();
    EXPECT_EQ(textOf(s, "mobile-learning-session-title"), "开始学习");
    EXPECT_EQ(textOf(s, "mobile-learning-session-elapsed"), "已学 0 秒");
    // Only the unit is translated; the section title stays as it was stored.
    EXPECT_EQ(textOf(s, "mobile-learning-session-section"), "Chords · 25 分钟");
    s->close();
}

} // namespace
