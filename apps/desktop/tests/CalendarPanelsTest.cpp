/*
 * Tests the festival and contact reminder settings panels, together with the parser and formatter
 * for reminder times. A test acts on a control, settles, and then compares what the database holds
 * with what the panel shows. Failing writes are produced with SQLite triggers that abort the
 * statement, so the error paths run through the real repositories. Festival errors appear inside
 * the panel, while failed contact saves go to a notice object attached to the window.
 */
#include "apps/desktop/src/features/calendar/CalendarPage.h"
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"
#include "apps/desktop/src/features/calendar/ContactEventSettingsPanel.h"
#include "apps/desktop/src/features/calendar/ContactReminderTime.h"
#include "apps/desktop/src/features/calendar/FestivalSettingsPanel.h"
#include "apps/desktop/src/foundation/controls/SwitchLabel.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/tests/CalendarTestSupport.h"
#include "core_data/calendar/Festivals.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zp::test {
namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Collects messages in place of displaying them, so a test can count the failures and read their
// text.
struct RecordingNotice : FailureNotice {
    QStringList shown;
    void show(QWidget*, const QString& message) override { shown << message; }
};

QString textOf(QWidget* w) {
    if (auto* t = dynamic_cast<CalendarText*>(w)) return t->text();
    if (auto* l = dynamic_cast<ShellLabel*>(w)) return l->text();
    return QStringLiteral("<none>");
}

struct FestivalFixture : CalendarFixture {
    using CalendarFixture::CalendarFixture;
    FestivalSettingsPanel* panel = nullptr;
    FestivalSettingsPanel* build() { return panel = show(new FestivalSettingsPanel(container, window->body)); }
    LedgerCheckbox* toggle(const std::string& key) { return find<LedgerCheckbox>(qs("festival-toggle-" + key)); }
    // Adds up the switches as 0 or 1, walking the built-in festivals and not the stored rows. The
    // panel must have been built first, since each toggle is used without a null check.
    int ticked() {
        int n = 0;
        for (const auto& f : builtInFestivals()) n += toggle(f.key)->value();
        return n;
    }
    QString next(const std::string& key) {
        return find(qs("festival-row-" + key))->findChild<CalendarText*>("festival-next")->text();
    }
    // Counts entries in the operation log. A repeated write that leaves the preference rows
    // looking the same would still show up here.
    std::size_t oplogRows() { return db->oplog().select().size(); }
    void press(const char* key) {
        find<QPushButton>(key)->click();
        settle();
    }
};

TEST(FestivalSettingsPanel, AllInsertsEveryRowOnceAndNoneHidesEveryCaption) {
    FestivalFixture f;
    f.build();
    // The switches start ticked although nothing has been written yet: a festival without a stored
    // row counts as enabled.
    EXPECT_EQ(f.ticked(), 25);
    f.press("festival-select-all");
    EXPECT_EQ(f.db->festivalPref().select({"enabled = 1", {}}).size(), 25u);
    EXPECT_EQ(f.oplogRows(), 25u);
    f.press("festival-select-all");
    // The second press finds the 25 flags already on and must not log anything further.
    EXPECT_EQ(f.oplogRows(), 25u);

    f.press("festival-select-none");
    EXPECT_EQ(f.ticked(), 0);
    EXPECT_EQ(f.repos().festivalPref.disabledKeys().size(), 25u);
    // The calendar reads the same set.
    f.container.set(selectedDateProvider, std::string("2025-01-10"));
    auto* page = f.show(new CalendarPage(f.container, f.window->body));
    EXPECT_TRUE(page->findChildren<QWidget*>("calendar-festival-row").isEmpty());

    QTest::mouseClick(f.toggle("chuxi"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(f.toggle("chuxi")->value());
    // With the rest still off, the January 2025 page gets one caption back, on the 28th. The open
    // page follows the panel because both use the same container.
    EXPECT_EQ(page->findChildren<QWidget*>("calendar-festival-row").size(), 1);
}

TEST(FestivalSettingsPanel, ABulkFailureChangesNoFlagAndIsShownInThePanel) {
    FestivalFixture f(AppLocalizations::en());
    f.build();
    // One festival is off beforehand, so the state to preserve is not the default one. After the
    // failed bulk change 24 of 25 switches must still be ticked, which shows that the earlier
    // writes were undone as well.
    f.panel->setFestival("new_year", false);
    const auto before = f.repos().festivalPref.disabledKeys();
    // The last key's insert fails after 24 writes went through.
    f.db->execute("CREATE TRIGGER fail_pref BEFORE INSERT ON festival_pref WHEN NEW.key = 'winter_solstice' "
                  "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    f.press("festival-select-none");
    EXPECT_EQ(f.repos().festivalPref.disabledKeys(), before);
    EXPECT_EQ(f.ticked(), 24);
    auto* error = f.find<CalendarText>("festival-settings-error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith(u8("Write failed: "))) << error->text().toStdString();
    EXPECT_TRUE(error->text().contains(u8("disk full")));

    // A single failed switch falls back to the stored flag.
    f.toggle("winter_solstice")->setValue(false);
    f.panel->setFestival("winter_solstice", false);
    EXPECT_TRUE(f.toggle("winter_solstice")->value());
}

TEST(FestivalSettingsPanel, NextDatesFromTheLunarCalendar) {
    FestivalFixture f(AppLocalizations::zh(), false, localMillis(2025, 3, 20, 9, 0));
    f.build();
    // Seen from 20 March 2025, this year's dates have passed, so the three answers fall in 2026.
    EXPECT_EQ(f.next("chuxi"), u8("下次 2026-02-16"));
    EXPECT_EQ(f.next("xiaonian"), u8("下次 2026-02-10"));
    EXPECT_EQ(f.next("new_year"), u8("下次 2026-01-01"));
    EXPECT_EQ(textOf(f.find<ShellLabel>("festival-settings-note")),
              u8("勾选的节日会显示在日历格下方；取消勾选即从日历隐藏。"));
    f.moveTo(localMillis(2100, 12, 30, 9, 0)); // past the supported range within 500 days
    // The next New Year's Day would be just two days away, but it lies in 2101. Even a fixed date
    // gives no result beyond the supported range.
    EXPECT_EQ(f.next("new_year"), u8("下次 暂无"));
    f.setLanguage(AppLocalizations::en());
    EXPECT_EQ(f.next("new_year"), u8("Next None yet"));
    EXPECT_EQ(f.find<QPushButton>("festival-select-all")->text(), u8("All"));
}

TEST(ContactReminderTime, ParsesAndFormats) {
    struct Case {
        const char* text;
        ReminderTimeEntry want;
    };
    // The minute is hours times 60 plus minutes: 9:05 gives 9 * 60 + 5 = 545, and 23:59 gives
    // 1439. Blank input is valid and means no time, which differs from the default entry expected
    // for bad input. The hour may have one digit but the minutes need two, a full stop is no
    // separator, and digits outside ASCII are refused.
    for (const Case& c : {Case{"9:05", {true, 545}}, Case{" 09:00 ", {true, 540}}, Case{"23:59", {true, 1439}},
                          Case{"", {true, std::nullopt}}, Case{"   ", {true, std::nullopt}}, Case{"09:5", {}},
                          Case{"24:00", {}}, Case{"12:60", {}}, Case{"9.05", {}}, Case{"123:00", {}},
                          Case{"٠٩:٠٥", {}}, Case{"-1:00", {}}})
        EXPECT_EQ(parseReminderTime(u8(c.text)), c.want) << c.text;
    EXPECT_EQ(formatReminderMinute(540), "09:00");
    EXPECT_EQ(formatReminderMinute(1439), "23:59");
    // 1440 would be 24:00, which the parser refuses as well, so the formatter gives an empty text
    // just as it does for no time.
    EXPECT_EQ(formatReminderMinute(1440), "");
    EXPECT_EQ(formatReminderMinute(std::nullopt), "");
}

struct ContactFixture : CalendarFixture {
    using CalendarFixture::CalendarFixture;
    std::string add(const std::string& key, const std::string& name, int month, int day) {
        repos().contactEvent.upsertFromContact(
            {.contactKey = key, .contactName = name, .eventType = "birthday", .month = month, .day = day});
        // The upsert's result is not used, so the id is looked up by name. Names must therefore be
        // unique within a test, or the first match is returned.
        for (const auto& e : repos().contactEvent.listAll())
            if (e.contactName == name) return e.id;
        return {};
    }
    // Reads from the repository and not from the panel, so a test can tell a saved value from one
    // that is merely displayed. An unknown id is reported as a failure and yields an empty event.
    ContactEvent stored(const std::string& id) {
        for (const auto& e : repos().contactEvent.listAll())
            if (e.id == id) return e;
        ADD_FAILURE() << "no event " << id;
        return {};
    }
    ContactEventSettingsPanel* build() { return show(new ContactEventSettingsPanel(container, window->body)); }
    QLineEdit* field(const std::string& id) { return find<QLineEdit>(qs("contact-remind-time-" + id)); }
    void submit(const std::string& id, const char* text) {
        field(id)->setText(u8(text));
        // Setting the text from code is not an edit by the user; the Return key is what submits
        // the field.
        QTest::keyClick(field(id), Qt::Key_Return);
        settle();
    }
    bool errorShown(const std::string& id) { return find(qs("contact-remind-error-" + id))->isVisible(); }
};

TEST(ContactEventRow, TimeFieldStoresValidTimesOnly) {
    ContactFixture f;
    const std::string id = f.add("c-1", "Ann", 3, 9);
    // The arguments after the id are the PC flag, the mobile flag and the minute, so this starts
    // with PC on, mobile off and 09:00.
    f.repos().contactEvent.setReminder(id, true, false, 540);
    f.build();
    EXPECT_EQ(f.field(id)->text(), "09:00");
    EXPECT_EQ(f.field(id)->placeholderText(), "HH:mm");

    f.submit(id, "9:05");
    EXPECT_EQ(f.stored(id).remindMinute, 545);
    for (const char* bad : {"09:5", "24:00", "12:60", "9.05"}) {
        f.submit(id, bad);
        EXPECT_TRUE(f.errorShown(id)) << bad;
        // The last good time, 545 from "9:05", has to survive each rejected entry.
        EXPECT_EQ(f.stored(id).remindMinute, 545) << bad;
        EXPECT_EQ(f.field(id)->text(), u8(bad)); // what was typed stays
    }
    EXPECT_EQ(textOf(f.find<CalendarText>(qs("contact-remind-error-" + id))), u8("时刻格式应为 HH:mm（00:00–23:59）"));
    // Blank input is a valid way to remove the time, so it clears both the error and the stored
    // minute.
    f.submit(id, "  ");
    EXPECT_FALSE(f.errorShown(id));
    EXPECT_EQ(f.stored(id).remindMinute, std::nullopt);
}

TEST(ContactEventRow, SwitchesAndNoAlertKeepTheOtherValues) {
    ContactFixture f(AppLocalizations::en());
    const std::string id = f.add("c-1", "Ann", 3, 9);
    f.repos().contactEvent.setReminder(id, false, true, 600);
    f.build();
    EXPECT_EQ(textOf(f.find(qs("contact-event-row-" + id))->findChild<CalendarText*>("contact-event-name")),
              u8("Ann·Birthday"));

    f.find<CompactSwitch>(qs("contact-remind-pc-" + id))->click();
    settle();
    // Comparing the whole event catches a save that flips the PC flag but drops the mobile flag or
    // the time along the way.
    EXPECT_EQ(f.stored(id), (ContactEvent{id, "Ann", "birthday", 3, 9, true, true, 600}));

    // The bad entry leaves an error and unsaved text behind, so the button has to clear those as
    // well as the stored 600. Both switches keep their state.
    f.submit(id, "25:00");
    ASSERT_TRUE(f.errorShown(id));
    f.find<QPushButton>(qs("contact-remind-off-" + id))->click();
    settle();
    EXPECT_EQ(f.field(id)->text(), QString());
    EXPECT_FALSE(f.errorShown(id));
    EXPECT_EQ(f.stored(id), (ContactEvent{id, "Ann", "birthday", 3, 9, true, true, std::nullopt}));
    EXPECT_EQ(f.find<QPushButton>(qs("contact-remind-off-" + id))->text(), u8("No alert"));
}

TEST(ContactEventRow, AFailedSaveIsShownAndTheTypedTimeStays) {
    ContactFixture f(AppLocalizations::en());
    const std::string id = f.add("c-1", "Ann", 3, 9);
    RecordingNotice notice;
    FailureNotice::attach(&f.window->window, &notice);
    f.build();
    // Created after the contact was added and limited to updates, so the setup goes through and
    // the saves from the panel fail.
    f.db->execute("CREATE TRIGGER fail_contact BEFORE UPDATE ON contact_event BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    f.submit(id, "7:30");
    ASSERT_EQ(notice.shown.size(), 1);
    EXPECT_TRUE(notice.shown[0].startsWith(u8("Write failed: "))) << notice.shown[0].toStdString();
    // The two controls recover differently: typed text stays so that it can be submitted again,
    // while the switch further down returns to the stored flag.
    EXPECT_EQ(f.field(id)->text(), u8("7:30"));
    EXPECT_EQ(f.stored(id).remindMinute, std::nullopt);

    f.find<CompactSwitch>(qs("contact-remind-mobile-" + id))->click();
    settle();
    EXPECT_EQ(notice.shown.size(), 2);
    EXPECT_FALSE(f.find<CompactSwitch>(qs("contact-remind-mobile-" + id))->isChecked()); // back to the stored flag
    // The notice is declared after the fixture and so is destroyed before it. Detaching keeps the
    // window from holding a pointer to a dead object.
    FailureNotice::attach(&f.window->window, nullptr);
}

TEST(ContactEventSettingsPanel, RowsByMonthDayAndNameOrTheEmptyText) {
    {
        ContactFixture f;
        f.build();
        EXPECT_EQ(textOf(f.find<CalendarText>("contact-event-empty")), u8("本机还没有联系人纪念日。"));
        EXPECT_TRUE(f.find("contact-event-empty")->isVisible());
        // Added after the panel was built, so the empty text can disappear only if the panel
        // follows changes to the stored events.
        f.add("c-1", "Ann", 3, 9); // a sync brings one in
        settle();
        EXPECT_FALSE(f.find("contact-event-empty")->isVisible());
    }
    ContactFixture f(AppLocalizations::en());
    const std::string zoe = f.add("c-z", "Zoe", 3, 9);
    const std::string ann = f.add("c-a", "Ann", 3, 9);
    const std::string feb = f.add("c-f", "Bob", 2, 28);
    const std::string dec = f.add("c-d", "Al", 12, 1);
    auto* panel = f.build();
    std::vector<int> ys;
    // The expected order differs from the order of insertion. Ann precedes Zoe on their shared
    // date, and Al comes last although his name sorts first, because month and day are compared
    // before the name.
    for (const auto& id : {feb, ann, zoe, dec}) ys.push_back(f.find(qs("contact-event-row-" + id))->y());
    EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end())) << ys[0] << " " << ys[1] << " " << ys[2] << " " << ys[3];
    EXPECT_EQ(textOf(f.find(qs("contact-event-row-" + dec))->findChild<CalendarText*>("contact-event-date")),
              u8("12-01"));
    Q_UNUSED(panel);
}

} // namespace
} // namespace zp::test
