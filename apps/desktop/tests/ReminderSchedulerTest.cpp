/*
 * Drives ReminderScheduler against a real database file with a fake clock, a fake timer and a
 * channel handler that plays the desktop runner. A test stores plan reminders and contact events
 * through the UI's repositories, then calls start() or timer->fire(); the scheduler reads the due
 * rows through its own repositories and sends bubble calls over the shared messenger. The handler
 * records each call in sent and replies with whatever answer returns. The outcome is read from
 * three places: the calls in sent, the fired mark in the reminder row, and the captured log lines.
 */
#include "apps/desktop/src/state/ReminderScheduler.h"

#include "apps/desktop/tests/StateFixture.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zp;
using namespace std::chrono_literals;
using embedding::MethodResult;

namespace {

// A Qt message handler is a plain function pointer and cannot carry the fixture, so the captured
// lines live in a static that outlasts single tests. SetUp has to clear it.
QStringList& capturedLines() {
    static QStringList lines;
    return lines;
}

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) { capturedLines() << text; }

struct Bubble {
    QString method;
    QString title;
    QString body;
    bool operator==(const Bubble&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print readable
// bubbles when a comparison fails.
void PrintTo(const Bubble& b, std::ostream* os) {
    *os << b.method.toStdString() << "(" << b.title.toStdString() << ", " << b.body.toStdString() << ")";
}

class ReminderSchedulerTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the database closes before its directory goes,
    // and the scheduler, declared later, never outlives the database or the messenger it refers
    // to.
    test::TempDir dir;
    test::FakeClock clock{test::localMillis(2025, 6, 1, 8, 3)};
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    // The UI's aggregate; the scheduler gets one of its own, as at start-up.
    ZenPlotRepositories ui{*db};
    embedding::BinaryMessenger messenger;
    embedding::MethodChannel runner{QStringLiteral("com.zenplot.app/pc_notify"), &messenger};
    std::vector<Bubble> sent;
    // The runner's answer to each call; "OK" unless a test says otherwise.
    std::function<MethodResult(const Bubble&)> answer = [](const Bubble&) { return MethodResult::success("OK"); };
    // Not owned: it points into the current scheduler and is replaced by makeScheduler. Once that
    // scheduler is gone the pointer must not be used.
    test::FakeDayTimer* timer = nullptr;
    std::unique_ptr<ReminderScheduler> scheduler;
    QtMessageHandler previousHandler = nullptr;

    // The message handler goes in before the scheduler is built, so that lines written during
    // construction are captured too.
    void SetUp() override {
        capturedLines().clear();
        previousHandler = qInstallMessageHandler(captureMessage);
        installRunner();
        scheduler = makeScheduler();
    }
    // The scheduler goes first, while the capture is still in place; then Qt gets its earlier
    // handler back, so that later tests are not affected.
    void TearDown() override {
        scheduler.reset();
        qInstallMessageHandler(previousHandler);
    }

    // A call is recorded before it is answered, so sent also holds the balloons that were refused.
    // The answer function is looked up at the time of each call, which lets a test swap it while
    // the scheduler is running.
    void installRunner() {
        runner.setMethodCallHandler([this](const embedding::MethodCall& call) {
            const QVariantMap args = call.arguments.toMap();
            Bubble b{call.method, args.value("title").toString(), args.value("body").toString()};
            sent.push_back(b);
            return answer(b);
        });
    }

    // The raw timer pointer is taken before ownership moves into the scheduler. When a test
    // assigns the result to scheduler, the new one is built first and the old one destroyed
    // afterwards; the database and the messenger stay the same, which makes this a restart without
    // lost data.
    std::unique_ptr<ReminderScheduler> makeScheduler() {
        auto fake = std::make_unique<test::FakeDayTimer>();
        timer = fake.get();
        return std::make_unique<ReminderScheduler>(std::make_unique<ZenPlotRepositories>(*db), messenger,
                                                   std::move(fake));
    }

    // A plan item with a desktop reminder at the given local time of 2025-06-01, set the evening
    // before: a reminder made for a time already over is stored as fired.
    std::string planReminder(const std::string& title, int hour, int minute, bool pc = true, bool mobile = false) {
        const std::string item = ui.planItem.create("2025-06-01", title);
        return remindOf(item, hour, minute, pc, mobile);
    }
    std::string remindOf(const std::string& item, int hour, int minute, bool pc = true, bool mobile = false) {
        const std::int64_t now = clock.millis();
        clock.setMillis(test::localMillis(2025, 5, 31, 20, 0));
        const std::string id =
            ui.reminder.upsertForPlanItem(item, test::localMillis(2025, 6, 1, hour, minute), pc, mobile)->id;
        // The test's own time comes back before returning, so a reminder for 08:00 is already due
        // when the clock says 08:03.
        clock.setMillis(now);
        return id;
    }

    // Stores an event for 1 June, the day on which the fixture's clock stands. The minute counts
    // from midnight, so 480 is 08:00, and nullopt leaves the event without a time. The key and the
    // lookup both go by name, so names must differ within a test; the result is empty when no row
    // matches.
    std::string contactEvent(const std::string& name, const std::string& type, std::optional<int> minute,
                             bool pc = true) {
        ui.contactEvent.upsertFromContact({.contactKey = "key-" + name, .contactName = name, .eventType = type,
                                           .month = 6, .day = 1});
        for (const auto& e : ui.contactEvent.listForMonthDay(6, 1))
            if (e.contactName == name) {
                ui.contactEvent.setReminder(e.id, pc, false, minute);
                return e.id;
            }
        return {};
    }

    // Reads the row afresh from the database. The reminder must exist, as the lookup's result is
    // dereferenced unchecked.
    std::optional<std::int64_t> lastFiredAt(const std::string& reminderId) {
        return db->reminder().findById(reminderId)->lastFiredAt;
    }

    QStringList linesStartingWith(const QString& prefix) {
        QStringList out;
        for (const QString& line : capturedLines())
            if (line.startsWith(prefix)) out << line;
        return out;
    }
};

Bubble bubble(const char* title, const char* body) {
    return {QStringLiteral("bubble"), QString::fromUtf8(title), QString::fromUtf8(body)};
}

} // namespace

TEST(ReminderSchedulerClock, HhmmIsTheLocalHourAndMinute) {
    // Seconds are dropped, not rounded: 08:00:59 is still 08:00.
    EXPECT_EQ(hhmmOf(test::localMillis(2025, 6, 1, 8, 0, 59)), "08:00");
    EXPECT_EQ(hhmmOf(test::localMillis(2025, 6, 1, 23, 7)), "23:07");
    // Zero milliseconds is midnight UTC, eight hours behind Shanghai, so this line holds just when
    // the tests run in that time zone.
    EXPECT_EQ(hhmmOf(0), "08:00"); // the epoch in Shanghai
}

TEST_F(ReminderSchedulerTest, ADueReminderIsShownOnceWithItsOwnTimeAndMarkedFired) {
    const std::string id = planReminder("  Write report  ", 8, 0);
    const std::string later = planReminder("Call Li", 9, 0);

    scheduler->start();
    // The clock says 08:03, but the balloon carries the reminder's own 08:00 and the title without
    // its outer blanks. The fired mark, in contrast, takes the clock's time.
    ASSERT_EQ(sent, std::vector<Bubble>{bubble("Write report", "08:00")});
    EXPECT_EQ(lastFiredAt(id), clock.millis());
    EXPECT_EQ(lastFiredAt(later), std::nullopt);
    ASSERT_TRUE(timer->armed);
    EXPECT_EQ(*timer->armed, 60s);

    // Shown at 09:01, it still says 09:00; the first one is not shown again.
    clock.setMillis(test::localMillis(2025, 6, 1, 9, 1));
    timer->fire();
    EXPECT_EQ(sent, (std::vector<Bubble>{bubble("Write report", "08:00"), bubble("Call Li", "09:00")}));
    EXPECT_TRUE(timer->armed);

    // Nothing is due any more: both rows carry their fired mark, so this tick sends nothing. A
    // tick that goes well writes no log line either.
    timer->fire();
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(capturedLines().isEmpty()) << capturedLines().join('\n').toStdString();
}

TEST_F(ReminderSchedulerTest, RemindersThatAreNotForTheDesktopOrWhoseItemIsGoneAreNotShown) {
    const std::string phoneOnly = planReminder("Phone only", 8, 0, false, true);
    // The item is deleted after its reminder for 07:00 was stored, so the time alone would make it
    // due; the deleted target is what holds it back.
    const std::string item = ui.planItem.create("2025-06-01", "Deleted");
    remindOf(item, 7, 0);
    ui.planItem.softDelete(item);

    scheduler->start();
    EXPECT_TRUE(sent.empty());
    // The phone may still want it.
    EXPECT_EQ(lastFiredAt(phoneOnly), std::nullopt);
}

TEST_F(ReminderSchedulerTest, TitlesFallBackToTheProgramName) {
    // A blank title can only arrive from elsewhere (a sync); the repository refuses one.
    const std::string blank = planReminder("Soon blank", 7, 0);
    // Written straight to the table to get round the repository. C++ turns \t into a real tab, so
    // the title holds two spaces and a tab, and trimming leaves nothing of it.
    db->execute("UPDATE plan_item SET title = ' \t ' WHERE id = (SELECT target_id FROM reminder WHERE id = ?)",
                {blank});
    // A reminder of another kind of target, with an id no plan item could have.
    const std::string odd = planReminder("Never read", 7, 30);
    db->execute("UPDATE reminder SET target_type = 'todo', target_id = 'x.y' WHERE id = ?", {odd});

    scheduler->start();
    EXPECT_EQ(sent, (std::vector<Bubble>{bubble("ZenPlot", "07:00"), bubble("ZenPlot", "07:30")}));
}

TEST_F(ReminderSchedulerTest, TodaysContactEventsAreShownOnceFromTheirMinuteAndAgainAfterARestart) {
    clock.setMillis(test::localMillis(2025, 6, 1, 7, 59));
    // At 07:59 minute 480 is still one minute away, while Zhao's minute 0 has passed. The tick at
    // 08:00 then adds Wang.
    const std::string wang = contactEvent("Wang", "birthday", 480);
    contactEvent("Zhao", "anniversary", 0);
    contactEvent("Liu", "birthday", std::nullopt); // no minute: never announced
    contactEvent("Sun", "birthday", 0, false);     // not for the desktop
    const auto revBefore = db->contactEvent().findById(wang)->rev;

    scheduler->start();
    EXPECT_EQ(sent, std::vector<Bubble>{bubble("Zhao·纪念日", "00:00")});

    clock.setMillis(test::localMillis(2025, 6, 1, 8, 0));
    timer->fire();
    // The second firing within the same minute must not repeat either event.
    timer->fire();
    EXPECT_EQ(sent, (std::vector<Bubble>{bubble("Zhao·纪念日", "00:00"), bubble("Wang·生日", "08:00")}));
    // An unchanged revision shows that announcing a contact event does not write to its row,
    // unlike a plan reminder, which gets its mark stored.
    EXPECT_EQ(db->contactEvent().findById(wang)->rev, revBefore);

    // Only memory knows they were shown.
    sent.clear();
    scheduler = makeScheduler();
    clock.setMillis(test::localMillis(2025, 6, 1, 21, 0));
    scheduler->start();
    // The late start still shows the events' own times. Wang's 08:00 comes ahead of Zhao's 00:00,
    // so the list is not ordered by minute.
    EXPECT_EQ(sent, (std::vector<Bubble>{bubble("Wang·生日", "08:00"), bubble("Zhao·纪念日", "00:00")}));
}

TEST_F(ReminderSchedulerTest, ATickStartedWhileTheRunnerIsAnsweringSendsNothingTwice) {
    planReminder("First", 7, 0);
    planReminder("Second", 8, 0);
    contactEvent("Wang", "birthday", 0);
    int nested = 0;
    answer = [&](const Bubble&) {
        // The minute timer fires while the runner is still busy with a balloon.
        if (nested++ < 3) scheduler->tick();
        return MethodResult::success("OK");
    };

    scheduler->start();
    scheduler->tick();
    std::vector<QString> titles;
    for (const auto& b : sent) titles.push_back(b.title);
    // Nested ticks may change the order of sending, so the titles are sorted and compared as a
    // set. A repeated balloon would still show up as an extra entry.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<QString>{"First", "Second", "Wang·生日"}));
}

TEST_F(ReminderSchedulerTest, WithoutARunnerHandlerNothingMoreIsSentForTheLifeOfTheScheduler) {
    struct Case {
        const char* name;
        bool planReminderDue;
        const char* line;
    };
    // The prefix of the line tells which pass noticed the missing handler. With a due plan
    // reminder that is the plan pass; without one the contact pass gets there first.
    for (const Case& c : {Case{"plan reminder first", true, "b79.reminder.pc.unavailable="},
                          Case{"contact event only", false, "b94.reminder.contact.pc.unavailable="}}) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case empties the tables, the log and the
        // sent list by hand.
        db->execute("DELETE FROM reminder");
        db->execute("DELETE FROM contact_event");
        capturedLines().clear();
        sent.clear();
        std::string a, b;
        if (c.planReminderDue) {
            a = planReminder("A", 7, 0);
            b = planReminder("B", 8, 0);
        }
        contactEvent("Wang", "birthday", 0);
        contactEvent("Zhao", "birthday", 0);

        runner.setMethodCallHandler({});
        scheduler = makeScheduler();
        scheduler->start();
        EXPECT_TRUE(scheduler->desktopUnavailable());
        // The prefix b matches the lines of both passes. Four due balloons in the first case and
        // two in the second must together give one single line.
        const QStringList lines = linesStartingWith(QStringLiteral("b"));
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromLatin1(c.line))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains("com.zenplot.app/pc_notify")) << lines[0].toStdString();

        // A handler that appears later is not asked.
        installRunner();
        timer->fire();
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(capturedLines().size(), 1);
        if (c.planReminderDue) {
            // A reminder that was never shown stays unmarked, so it remains due for a later
            // scheduler.
            EXPECT_EQ(lastFiredAt(a), std::nullopt);
            EXPECT_EQ(lastFiredAt(b), std::nullopt);
        }
    }
}

TEST_F(ReminderSchedulerTest, AFailedOrRefusedBalloonIsReportedAndTriedAgainAtTheNextTick) {
    struct Case {
        const char* name;
        MethodResult reply;
        const char* planLine;
        const char* contactLine;
    };
    // The placeholder %1 is filled with the row's id once that is known. An error reply is logged
    // with its code and message; a success reply other than OK counts as a failure too and is
    // logged with its text.
    const Case cases[] = {
        {"error code", MethodResult::error("shell_notify_icon", "PC reminder bubble could not be delivered"),
         "b79.reminder.pc.error=%1 shell_notify_icon: PC reminder bubble could not be delivered",
         "b94.reminder.contact.pc.error=%1 shell_notify_icon: PC reminder bubble could not be delivered"},
        {"other reply", MethodResult::success("BUSY"), "b79.reminder.pc.failed=%1 reply=BUSY",
         "b94.reminder.contact.pc.failed=%1 reply=BUSY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->execute("DELETE FROM reminder");
        db->execute("DELETE FROM contact_event");
        capturedLines().clear();
        sent.clear();
        const std::string id = planReminder("Report", 8, 0);
        const std::string event = contactEvent("Wang", "birthday", 0);
        answer = [&](const Bubble&) { return c.reply; };
        // A new scheduler starts without any memory of the contact events shown in the case
        // before.
        scheduler = makeScheduler();

        scheduler->start();
        EXPECT_EQ(sent.size(), 2u);
        // Comparing the whole list fixes the number of lines and their order: the plan reminder is
        // reported before the contact event.
        EXPECT_EQ(capturedLines(), (QStringList{QString::fromLatin1(c.planLine).arg(QString::fromStdString(id)),
                                                QString::fromUtf8(c.contactLine).arg(QString::fromStdString(event))}));
        EXPECT_EQ(lastFiredAt(id), std::nullopt);

        answer = [](const Bubble&) { return MethodResult::success("OK"); };
        timer->fire();
        // The first two entries are the refused attempts, the last two the retries. A failure is
        // therefore neither marked in the row nor remembered as shown, and after the OK a further
        // tick adds nothing to the four.
        EXPECT_EQ(sent, (std::vector<Bubble>{bubble("Report", "08:00"), bubble("Wang·生日", "00:00"),
                                             bubble("Report", "08:00"), bubble("Wang·生日", "00:00")}));
        EXPECT_EQ(lastFiredAt(id), clock.millis());
        timer->fire();
        EXPECT_EQ(sent.size(), 4u);
    }
}

TEST_F(ReminderSchedulerTest, AFailedFiredMarkIsReportedButTheBalloonIsNotRepeated) {
    const std::string id = planReminder("Report", 8, 0);
    // The trigger is created once the reminder is stored, so the statement it stops is the fired
    // mark, after the balloon has been shown.
    db->executeScript("CREATE TRIGGER no_updates BEFORE UPDATE ON reminder BEGIN SELECT RAISE(ABORT, 'disk full'); END;");

    scheduler->start();
    timer->fire();
    EXPECT_EQ(sent, std::vector<Bubble>{bubble("Report", "08:00")});
    const QStringList lines = linesStartingWith("b79.reminder.mark.error=");
    // Two ticks give one balloon and one error line: although the row still looks unfired, the
    // running scheduler remembers that it was shown and does not try the mark again on the second
    // tick.
    ASSERT_EQ(lines.size(), 1) << capturedLines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("disk full")) << lines[0].toStdString();
    EXPECT_EQ(lastFiredAt(id), std::nullopt);
}

TEST_F(ReminderSchedulerTest, AnUnreadableTableIsReportedAndTheNextTickGoesOn) {
    struct Case {
        const char* name;
        const char* table;
        const char* line;
        std::vector<Bubble> sentWhileBroken;
        std::vector<Bubble> sentAfter;
    };
    // The two passes depend on each other in one direction. Without contact events the plan
    // reminder is still sent and marked, so afterwards just Wang is left; without reminders both
    // balloons wait for the tick that can read the table again.
    const Case cases[] = {
        // Without the due reminders the contact pass is skipped too.
        {"reminders", "reminder", "b79.reminder.due.error=", {},
         {bubble("Report", "08:00"), bubble("Wang·生日", "00:00")}},
        {"contact events", "contact_event", "b94.reminder.contact.due.error=", {bubble("Report", "08:00")},
         {bubble("Wang·生日", "00:00")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->execute("DELETE FROM reminder");
        db->execute("DELETE FROM contact_event");
        capturedLines().clear();
        sent.clear();
        planReminder("Report", 8, 0);
        contactEvent("Wang", "birthday", 0);
        scheduler = makeScheduler();

        // Renaming the table makes the query fail without losing rows. It comes after the rows are
        // stored and the scheduler is built, so that the tick is what meets the failure.
        db->execute(std::string("ALTER TABLE ") + c.table + " RENAME TO broken");
        scheduler->start();
        EXPECT_EQ(sent, c.sentWhileBroken);
        const QStringList lines = linesStartingWith(QString::fromLatin1(c.line));
        EXPECT_EQ(lines.size(), 1) << capturedLines().join('\n').toStdString();
        EXPECT_EQ(capturedLines().size(), 1);

        db->execute(std::string("ALTER TABLE broken RENAME TO ") + c.table);
        sent.clear();
        timer->fire();
        EXPECT_EQ(sent, c.sentAfter);
    }
}
