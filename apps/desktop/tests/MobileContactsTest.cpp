/*
 * Tests the import of contact dates from a phone host into the database, and the page that lists
 * them and edits their reminders. Two tests call the parsing functions directly. The others build
 * a ContactsPage, prepare stored events, a host answer or a failure, open the page and press its
 * controls by object name. They then compare what the page shows with what the repository holds. A
 * host answer may be set before or after opening, but has to be there before the import starts.
 */
#include "apps/desktop/src/phone/MobileContactsPage.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "embedding/MethodChannel.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;
using embedding::MethodResult;

namespace {

// Month and day are variants so that a test can send them as integers, reals or text.
QVariantMap entry(const QString& key, const QString& name, const QString& type, QVariant month, QVariant day) {
    return {{"contactKey", key}, {"contactName", name}, {"eventType", type}, {"month", month}, {"day", day}};
}

// A page over a fixture database, with a fake phone host answering "readEvents".
struct ContactsPage {
    std::unique_ptr<MobileFixture> f;
    // Stands before host, which is built from its address and has to be destroyed first.
    embedding::BinaryMessenger messenger;
    embedding::MethodChannel host{QString::fromLatin1(mobileContactsChannelName), &messenger};
    // Counts the requests that reached the host, so a test can tell an import that was ignored
    // from one that was served.
    int calls = 0;
    // Null until open() runs. One test deletes the page during an import, and the pointer must not
    // be used after that.
    MobileContactsPage* page = nullptr;

    explicit ContactsPage(const AppLocalizations& l10n = AppLocalizations::en())
        : f(std::make_unique<MobileFixture>(localMillis(2025, 3, 4, 9, 0), l10n)) {
        // Set before a page exists; the test without a host replaces it with null before open().
        f->container.set(mobilePlatformMessengerProvider, &messenger);
    }
    // The reply runs anew for each request, while the page is still waiting, so it can also
    // inspect the page in mid-import. The handler keeps this, so the object must stay where it was
    // built.
    void answer(std::function<MethodResult()> reply) {
        host.setMethodCallHandler([this, reply](const embedding::MethodCall& call) {
            // An EXPECT and not an ASSERT, because an ASSERT returns without a value and this
            // lambda has to return one.
            EXPECT_EQ(call.method, "readEvents");
            ++calls;
            return reply();
        });
    }
    void answerList(const QVariantList& entries) {
        answer([entries] { return MethodResult::success(entries); });
    }
    void open() {
        page = f->window.add(new MobileContactsPage(f->container, f->window.body));
        f->window.show();
    }
    void import() {
        f->press("mobile-contacts-import");
        settle();
    }
    QString message() { return textOf(page, "mobile-contacts-message"); }
    // Colour is the only thing that sets an error apart from a success message here. A label that
    // is not found counts as no error.
    bool messageIsError() {
        auto* l = f->find<QLabel>("mobile-contacts-message");
        return l && l->palette().color(QPalette::WindowText) == ThemeTokens::of(l).accentInk;
    }
    std::vector<ContactEvent> stored() { return f->repos().contactEvent.listAll(); }
    // Writes through the repository, not the page, and finds the new id by looking up the name.
    // Names therefore have to be unique within a test, as the first match wins; without a match
    // the id is empty.
    std::string add(const std::string& key, const std::string& name, int month, int day) {
        f->repos().contactEvent.upsertFromContact(
            {.contactKey = key, .contactName = name, .eventType = "birthday", .month = month, .day = day});
        for (const auto& e : stored())
            if (e.contactName == name) return e.id;
        return {};
    }
    // Null when the page has no such row. The helpers below use the result unchecked, so they need
    // an event that is on the page. Each call searches again, so no pointer is kept across a save.
    QWidget* row(const std::string& id) { return f->find(QString::fromStdString("mobile-contact-row-" + id)); }
    QLineEdit* time(const std::string& id) { return row(id)->findChild<QLineEdit*>("mobile-contact-time"); }
    void submit(const std::string& id, const QString& text) {
        time(id)->setText(text);
        QTest::keyClick(time(id), Qt::Key_Return);
        settle();
    }
    // isHidden() reads the label's own flag, so the answer does not depend on whether the row
    // itself is on screen.
    bool timeInvalid(const std::string& id) {
        return !row(id)->findChild<QLabel*>("mobile-contact-time-error")->isHidden();
    }
    // Searches inside one row, since the controls have the same names in each row.
    void press(const std::string& id, const char* key) {
        row(id)->findChild<QAbstractButton*>(key)->click();
        settle();
    }
    // Reads the database again on each call, so it shows what was really saved and not what the
    // page displays. An unknown id fails the test and gives an empty event, so the checks that
    // follow still run.
    ContactEvent event(const std::string& id) {
        for (const auto& e : stored())
            if (e.id == id) return e;
        ADD_FAILURE() << "no event " << id;
        return {};
    }
};

} // namespace

// The result is hours x 60 + minutes, so 9:05 gives 9 x 60 + 5 = 545 and 23:59 gives 1439. The
// hour may have one or two digits, the minutes need exactly two. Blanks are refused, and so are
// digits of other scripts, as in the last case.
TEST(MobileContactsParsing, ReminderMinutes) {
    const std::vector<std::pair<QString, std::optional<int>>> cases{
        {"9:05", 545},      {"09:30", 570},      {"0:00", 0},          {"23:59", 1439},     {"24:00", std::nullopt},
        {"9:5", std::nullopt}, {"09:60", std::nullopt}, {"", std::nullopt}, {" 9:05", std::nullopt},
        {"109:05", std::nullopt}, {"9:050", std::nullopt}, {"-1:00", std::nullopt}, {"9.05", std::nullopt},
        {QString::fromUtf8("٩:٠٥"), std::nullopt}};
    for (const auto& [text, minute] : cases) EXPECT_EQ(parseReminderMinute(text), minute) << text.toStdString();
}

TEST(MobileContactsParsing, EntriesOfTheHostAnswer) {
    const auto read = [](const QVariant& v) { return mobileContactFromEntry(v); };
    const QVariantMap base = entry("k1", "Ann", "birthday", qint64(3), qint64(14));
    ASSERT_TRUE(read(base));
    EXPECT_EQ(read(base)->month, 3);
    EXPECT_FALSE(read(base)->year);

    // An invalid value stands for a field that is left out of the entry altogether.
    struct Case {
        const char* what;
        const char* key;
        QVariant value;
        std::optional<int> month; // the month read, or none when the entry is skipped
    };
    // Numbers may come as integers, reals or text, and a real loses its fraction, so 3.9 is month
    // 3. A bool would convert to 1, so it has to be refused by its type. Infinity has no integer
    // value and is refused as well.
    const std::vector<Case> cases{
        {"month as text", "month", QString("3"), 3},
        {"month as a real", "month", 3.0, 3},
        {"a real is cut", "month", 3.9, 3},
        {"month 13", "month", qint64(13), std::nullopt},
        {"month 0", "month", qint64(0), std::nullopt},
        {"day 0", "day", qint64(0), std::nullopt},
        {"day 32", "day", QString("32"), std::nullopt},
        {"month letters", "month", QString("March"), std::nullopt},
        {"month a bool", "month", true, std::nullopt},
        {"month not finite", "month", std::numeric_limits<double>::infinity(), std::nullopt},
        {"missing day", "day", QVariant(), std::nullopt},
        {"blank name", "contactName", QString("  "), std::nullopt},
        {"name a number", "contactName", qint64(7), std::nullopt},
        {"blank key", "contactKey", QString(""), std::nullopt},
        {"no type", "eventType", QVariant(), std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case changes one field in a fresh copy of a good entry, so the result can only come
        // from that field.
        QVariantMap m = base;
        if (c.value.isValid()) m[c.key] = c.value;
        else m.remove(c.key);
        const auto got = read(m);
        EXPECT_EQ(got ? std::optional<int>(got->month) : std::nullopt, c.month) << c.what;
    }

    QVariantMap withYear = base;
    withYear["year"] = QString("1990");
    // A key of blanks alone is refused, but blanks around a key are kept, not trimmed.
    withYear["contactKey"] = QString(" k1 ");
    EXPECT_EQ(read(withYear)->year, 1990);
    EXPECT_EQ(read(withYear)->contactKey, " k1 ");
    // The year is optional: one that cannot be read is dropped and the entry stays, whereas a bad
    // month or day loses the whole entry.
    withYear["year"] = QString("soon");
    ASSERT_TRUE(read(withYear));
    EXPECT_FALSE(read(withYear)->year);
    EXPECT_FALSE(read(QVariantList{base}));
    EXPECT_FALSE(read(QString("Ann")));
}

TEST(MobileContactsPage, ImportStoresTheReadableEntriesAndCountsThem) {
    ContactsPage p;
    QVariantMap later = entry("k2", "Bob", "anniversary", 3.0, QString("2"));
    later["year"] = qint64(2010);
    // Seven items, of which two are stored. The others fall out for month 13, day 0, a blank name,
    // a missing day and not being a map, without stopping the import.
    p.answerList({entry("k1", "Ann", "birthday", QString("3"), qint64(14)), later,
                  entry("k3", "Cid", "birthday", qint64(13), qint64(1)), entry("k4", "Dee", "birthday", qint64(1), qint64(0)),
                  entry("k5", " ", "birthday", qint64(1), qint64(1)), QVariantMap{{"contactKey", "k6"}, {"contactName", "Eve"},
                                                                               {"eventType", "birthday"}, {"month", 1}},
                  QString("not an entry")});
    p.open();
    EXPECT_EQ(textOf(p.page, "mobile-contacts-empty"), "No anniversaries yet. Import them from your phone contacts.");
    EXPECT_TRUE(p.f->find("mobile-contacts-message")->isHidden());
    p.import();
    EXPECT_EQ(p.message(), "Imported 2 entries");
    EXPECT_FALSE(p.messageIsError());
    EXPECT_FALSE(p.f->find<QAbstractButton>("mobile-contacts-import")->isHidden());
    EXPECT_TRUE(p.f->find<QAbstractButton>("mobile-contacts-import")->isEnabled());
    const auto events = p.stored();
    // An ASSERT, because the checks on shown[0] and shown[1] need two rows.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(p.f->find("mobile-contacts-empty")->isHidden());
    // Shown by month and day: Bob's 3/2 above Ann's 3/14.
    std::vector<std::pair<int, QString>> shown;
    // Pairs each title with its row's height on the page, so that sorting gives the order on
    // screen whatever order listAll returns.
    for (const auto& e : events) {
        auto* row = p.row(e.id);
        ASSERT_TRUE(row);
        shown.emplace_back(row->y(), textOf(row, "mobile-contact-title"));
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown[0].second, "Bob · Anniversary · 3/2");
    EXPECT_EQ(shown[1].second, "Ann · Birthday · 3/14");
}

// A successful answer of the wrong shape counts as an empty list, not as an error.
TEST(MobileContactsPage, AnAnswerThatIsNoListImportsNothing) {
    ContactsPage p;
    p.answer([] { return MethodResult::success(QVariantMap{{"contactKey", "k1"}}); });
    p.open();
    p.import();
    EXPECT_EQ(p.message(), "Imported 0 entries");
    EXPECT_FALSE(p.messageIsError());
    EXPECT_TRUE(p.stored().empty());
}

// Entries are written one after another and not rolled back. Ann is stored, the type "graduation"
// ends the import, and Cid is not reached although that entry is good. A month out of range, by
// contrast, only skips its own entry.
TEST(MobileContactsPage, AnUnknownEventTypeStopsTheImportAndKeepsTheEarlierEntries) {
    ContactsPage p;
    p.answerList({entry("k1", "Ann", "birthday", 3, 14), entry("k2", "Bob", "graduation", 6, 1),
                  entry("k3", "Cid", "birthday", 7, 7)});
    p.open();
    p.import();
    EXPECT_EQ(p.message(), "Could not read contacts. Please try again.");
    EXPECT_TRUE(p.messageIsError());
    ASSERT_EQ(p.stored().size(), 1u);
    EXPECT_EQ(p.stored()[0].contactName, "Ann");
    EXPECT_TRUE(p.f->find<QAbstractButton>("mobile-contacts-import")->isEnabled());
    EXPECT_EQ(p.f->find<QAbstractButton>("mobile-contacts-import")->text(), "Import from contacts");
}

TEST(MobileContactsPage, HostFailuresShowTheirMessage) {
    struct Case {
        const char* what;
        std::function<MethodResult()> reply; // empty: no host at all
        QString en;
        QString zh;
    };
    // A host that lacks the method is reported just like having no host; only a refused permission
    // has a message of its own, and other errors share the general one.
    const std::vector<Case> cases{
        {"no host", {}, "Import is not supported on this platform", "当前平台不支持导入"},
        {"host without the method", [] { return MethodResult::missingImplementation("readEvents", "x"); },
         "Import is not supported on this platform", "当前平台不支持导入"},
        {"permission refused", [] { return MethodResult::error("permission_denied", "no"); },
         "Contacts permission was not granted", "未授予通讯录权限"},
        {"another platform error", [] { return MethodResult::error("io", "broken"); },
         "Could not read contacts. Please try again.", "读取通讯录失败，请重试"},
    };
    for (const auto& c : cases)
        for (bool english : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (english ? " en" : " zh"));
            // A new page and database for each case and language, so no message or entry carries
            // over.
            ContactsPage p(english ? AppLocalizations::en() : AppLocalizations::zh());
            if (c.reply) p.answer(c.reply);
            else p.f->container.set(mobilePlatformMessengerProvider, static_cast<embedding::BinaryMessenger*>(nullptr));
            p.open();
            p.import();
            EXPECT_EQ(p.message(), english ? c.en : c.zh);
            EXPECT_TRUE(p.messageIsError());
            EXPECT_TRUE(p.stored().empty());
        }
}

TEST(MobileContactsPage, ARefusedWriteIsAReadFailureAndAfterwardsImportWorks) {
    ContactsPage p;
    p.answerList({entry("k1", "Ann", "birthday", 3, 14)});
    p.open();
    // The trigger makes SQLite abort each insert, so the host answers well and only the write
    // fails.
    p.f->db->executeScript("CREATE TRIGGER refuse BEFORE INSERT ON contact_event BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    p.import();
    EXPECT_EQ(p.message(), "Could not read contacts. Please try again.");
    EXPECT_TRUE(p.stored().empty());
    p.f->db->executeScript("DROP TRIGGER refuse;");
    // The same page tries again after the failure, and the count of two calls shows that the host
    // is asked anew instead of the first answer being reused.
    p.import();
    EXPECT_EQ(p.message(), "Imported 1 entries");
    EXPECT_FALSE(p.messageIsError());
    EXPECT_EQ(p.calls, 2);
    ASSERT_EQ(p.stored().size(), 1u);
    EXPECT_TRUE(p.row(p.stored()[0].id));
}

TEST(MobileContactsPage, WhileAnImportRunsTheButtonWaitsAndASecondImportDoesNothing) {
    ContactsPage p;
    p.open();
    QString during;
    // Starts as true so that the check below fails if the host is not asked at all.
    bool enabledDuring = true;
    p.answer([&p, &during, &enabledDuring] {
        auto* button = p.f->find<QAbstractButton>("mobile-contacts-import");
        during = button->text();
        enabledDuring = button->isEnabled();
        // Calls the page directly, since a click on a disabled button would do nothing and prove
        // nothing. A second import that got through would raise calls to 2.
        p.page->import();
        return MethodResult::success(QVariantList{entry("k1", "Ann", "birthday", 3, 14)});
    });
    p.import();
    EXPECT_EQ(p.calls, 1);
    EXPECT_EQ(during, "Importing…");
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(p.message(), "Imported 1 entries");
    EXPECT_FALSE(p.page->importing());
    EXPECT_EQ(p.f->find<QAbstractButton>("mobile-contacts-import")->text(), "Import from contacts");
}

TEST(MobileContactsPage, APageClosedDuringTheImportStillStoresItsEntries) {
    ContactsPage p;
    p.open();
    p.answer([&p] {
        // The page is gone before the answer arrives, so the rest of the import has to store the
        // entries without touching it. The check below reads only the repository.
        delete p.page;
        return MethodResult::success(QVariantList{entry("k1", "Ann", "birthday", 3, 14)});
    });
    p.f->press("mobile-contacts-import");
    settle();
    EXPECT_EQ(p.stored().size(), 1u);
}

TEST(MobileContactsPage, TheTimeFieldSavesValidTimesOnly) {
    ContactsPage p;
    const auto id = p.add("k1", "Ann", 3, 14);
    // 570 is 9 x 60 + 30, which the field shows as 09:30 with a leading zero. An event without a
    // reminder time shows an empty field.
    p.f->repos().contactEvent.setReminder(id, false, false, 570);
    const auto none = p.add("k2", "Bob", 4, 1);
    p.open();
    EXPECT_EQ(p.time(id)->text(), "09:30");
    EXPECT_EQ(p.time(none)->text(), "");
    EXPECT_FALSE(p.timeInvalid(id));

    p.submit(id, "9:05");
    EXPECT_EQ(p.event(id).remindMinute, 545);
    // The field keeps the text as typed and does not turn it into 09:05.
    EXPECT_EQ(p.time(id)->text(), "9:05");
    // A refused time shows the hint and leaves the last good value, 545, in the database.
    for (const char* bad : {"24:00", "9:5", "09:60"}) {
        p.submit(id, bad);
        EXPECT_TRUE(p.timeInvalid(id)) << bad;
        EXPECT_EQ(textOf(p.row(id), "mobile-contact-time-error"), "Use HH:mm, e.g. 09:30");
        EXPECT_EQ(p.event(id).remindMinute, 545) << bad;
    }
    // A field with only blanks is not an error: it removes the reminder time.
    p.submit(id, "  ");
    EXPECT_FALSE(p.timeInvalid(id));
    EXPECT_EQ(p.event(id).remindMinute, std::nullopt);

    // The page takes blanks around the time although parseReminderMinute refuses them. 7 x 60 + 45
    // is 465.
    p.submit(id, " 7:45 ");
    EXPECT_EQ(p.event(id).remindMinute, 465);
    // Leaves an error showing and 465 stored, so the off button has the text, the error and the
    // stored time to clear.
    p.submit(id, "nope");
    p.press(id, "mobile-contact-time-off");
    EXPECT_EQ(p.time(id)->text(), "");
    EXPECT_FALSE(p.timeInvalid(id));
    EXPECT_EQ(p.event(id).remindMinute, std::nullopt);
}

TEST(MobileContactsPage, ASwitchSavesItsFlagAloneAndKeepsTheTypedText) {
    ContactsPage p;
    const auto id = p.add("k1", "Ann", 3, 14);
    // The flags are for the PC first and then for the phone, followed by the minute, here 10:00.
    p.f->repos().contactEvent.setReminder(id, true, false, 600);
    p.open();
    p.time(id)->setText("7:"); // typed, not submitted
    p.press(id, "mobile-contact-remind-mobile");
    const auto e = p.event(id);
    EXPECT_TRUE(e.notifyMobile);
    EXPECT_TRUE(e.notifyPc);
    // The unfinished text is neither saved nor cleared when a switch is pressed.
    EXPECT_EQ(e.remindMinute, 600);
    EXPECT_EQ(p.time(id)->text(), "7:");
    // The next save starts from the event as read again, not as first shown.
    p.press(id, "mobile-contact-remind-pc");
    EXPECT_FALSE(p.event(id).notifyPc);
    // Were the save built from the event as first shown, it would write the phone flag back to
    // false.
    EXPECT_TRUE(p.event(id).notifyMobile);
}

TEST(MobileContactsPage, ARefusedSaveIsShownAndTheSwitchShowsTheStoredFlag) {
    ContactsPage p;
    const auto id = p.add("k1", "Ann", 3, 14);
    p.open();
    // Refuses updates only, and comes after the event has been added.
    p.f->db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON contact_event BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    p.press(id, "mobile-contact-remind-mobile");
    // This is the fixture's message, not the import message that p.message() reads.
    EXPECT_TRUE(p.f->message().startsWith("Save failed: "));
    EXPECT_TRUE(p.f->message().contains("disk full"));
    EXPECT_FALSE(p.event(id).notifyMobile);
    // The click has already flipped the switch by the time the save fails, so the page has to set
    // it back.
    EXPECT_FALSE(p.row(id)->findChild<QAbstractButton*>("mobile-contact-remind-mobile")->isChecked());
}

TEST(MobileContactsPage, ChineseRowsAndAFailedListRead) {
    ContactsPage p(AppLocalizations::zh());
    // With an event in the database, the missing row below comes from the failed read and not from
    // an empty table.
    const auto id = p.add("k1", "Ann", 3, 14);
    p.f->container.overrideWith(allContactEventsProvider,
                                std::function<std::vector<ContactEvent>(Ref&)>([](Ref&) -> std::vector<ContactEvent> {
                                    throw std::runtime_error("no such table");
                                }));
    p.open();
    EXPECT_EQ(textOf(p.page, "mobile-contacts-load-error"), "读取通讯录失败，请重试");
    EXPECT_FALSE(p.row(id));
    // A failed read must not look like an empty list.
    EXPECT_TRUE(p.f->find("mobile-contacts-empty")->isHidden());
}

// Chinese writes the date with its month and day signs, where English has 3/14.
TEST(MobileContactsPage, ChineseEventLine) {
    ContactsPage p(AppLocalizations::zh());
    const auto id = p.add("k1", "Ann", 3, 14);
    p.open();
    EXPECT_EQ(textOf(p.row(id), "mobile-contact-title"), "Ann · 生日 · 3月14日");
    EXPECT_EQ(p.f->find<QAbstractButton>("mobile-contacts-import")->text(), "从通讯录导入");
}
