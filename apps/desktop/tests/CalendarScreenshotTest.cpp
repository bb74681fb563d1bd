// Screenshots of the calendar page and the festival and contact panels in both languages and
// themes, drawn by a real X server (Xvfb) into the build folder; nothing is compared.
#include "apps/desktop/src/features/calendar/CalendarPage.h"
#include "apps/desktop/src/features/calendar/ContactEventSettingsPanel.h"
#include "apps/desktop/src/features/calendar/FestivalSettingsPanel.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/CalendarTestSupport.h"
#include "core_domain/Ids.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "core_data/mood/MoodRules.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// The parent test hands this name to the screenshot runner, and the child test reads the output
// folder from the variable of that name, so both must use this one constant.
const char* const kShotDirVariable = "ZENPLOT_CALENDAR_SHOT_DIR";

// March 2025 up to the 20th: sealed days, days with gaps, a day plan and contacts.
void seed(CalendarFixture& f, bool english) {
    auto& r = f.repos();
    // Builds one plan row in the chosen language and inserts it. The fake clock moves 10 ms before
    // each insert, so no two rows are written at the same clock reading. Passing std::nullopt
    // leaves a row without a planned start or end.
    auto item = [&](const std::string& date, const char* zh, const char* en, const std::string& status,
                    std::optional<std::int64_t> start, std::optional<std::int64_t> end, const char* note = "",
                    const std::string& source = "manual") {
        PlanItemRepository::NewItem row;
        row.id = uuidV7();
        row.date = date;
        row.title = english ? en : zh;
        row.status = status;
        row.plannedStart = start;
        row.plannedEnd = end;
        row.resultNote = note;
        row.sourceType = source;
        f.clock.advanceMillis(10);
        r.planItem.insert(row);
    };
    // The remainders spread the kinds of day. Days 3 and 6 divide by three, so their reading has
    // no note. The odd days 3, 11, 13 and 17 get a second row, which is pending only on the 17th.
    // Days 13 and 17 leave remainder 1 when divided by four, so they get no mood. The 13th also
    // gets no review, which leaves it with a bare log.
    for (int d : {3, 4, 6, 10, 11, 13, 17}) {
        const std::string date = "2025-03-" + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')).toStdString();
        item(date, "晨读", "Morning reading", "done", 420, 480, d % 3 ? "读完一章" : "");
        if (d % 2) item(date, "写周报", "Weekly report", d == 17 ? "pending" : "done", 600, 660, "已发");
        // The log has to exist first, because the review and the mood are both saved under its id.
        const auto log = r.dayLog.ensureByDate(date);
        if (d != 13) r.dayLog.saveReview(log.id, {.good = "专注"});
        if (d % 4 != 1) r.dayLog.saveMood(log.id, MoodRules::summarize("", false, {{MoodDimension::keepPromise, 7}}), "");
    }
    // The selected day gets one row in each of four states. They also cover a row with no end, a
    // row with neither time, and one whose end is 1440.
    item("2025-03-20", "整理书桌", "Tidy the desk", "done", 540, 570, "done");
    item("2025-03-20", "读论文", "Read a paper", "pending", 600, std::nullopt, "", "todo");
    item("2025-03-20", "复盘", "Review", "deferred", std::nullopt, std::nullopt);
    item("2025-03-20", "旧计划", "Old plan", "cancelled", 1380, 1440);
    r.contactEvent.upsertFromContact({.contactKey = "c-1", .contactName = english ? "Ann" : "安", .eventType = "birthday",
                                      .month = 3, .day = 14});
    r.contactEvent.upsertFromContact({.contactKey = "c-2", .contactName = english ? "Ben" : "本",
                                      .eventType = "anniversary", .month = 3, .day = 27});
    r.contactEvent.upsertFromContact({.contactKey = "c-3", .contactName = english ? "Cleo" : "克莱奥",
                                      .eventType = "birthday", .month = 7, .day = 2});
    // The event is looked up by its date to get the id that setReminder needs. Among the three
    // contacts only c-1 falls on 14 March, so the other two keep the reminder state they were
    // created with.
    for (const auto& e : r.contactEvent.listAll())
        if (e.month == 3 && e.day == 14) r.contactEvent.setReminder(e.id, true, false, 540);
    r.festivalPref.setEnabled("tree_planting_day", false);
}

// Both tests build file names here, so the names the parent expects are the ones the child saves,
// for example "contact-panel-en-dark.png".
QString shotName(const char* kind, bool english, bool dark) {
    return QStringLiteral("%1-%2-%3.png").arg(QLatin1String(kind), english ? "en" : "zh", dark ? "dark" : "light");
}

} // namespace

// Two languages, two themes and three kinds make twelve expected names. The filter passed below
// selects the child suite by its name, so renaming that suite means changing the filter too.
TEST(CalendarScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    QStringList names;
    for (bool english : {false, true})
        for (bool dark : {false, true})
            for (const char* kind : {"calendar-page", "festival-panel", "contact-panel"})
                names << shotName(kind, english, dark);
    expectScreenshots("calendar", kShotDirVariable, "1280x1600x24", "CalendarScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(CalendarScreenshotChild, SavesThePageAndPanels) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by CalendarScreenshotTest only";
    // Stays in force until the test returns, so it covers every picture taken in the loops.
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            // Each picture gets its own database, container and window, so nothing done for one
            // carries over to the next. Data and selected date are in place before make builds the
            // widget. An ASSERT failing in here leaves only this lambda, and the loops go on with
            // the next picture.
            auto shoot = [&](const char* kind, QSize size, auto make) {
                CalendarFixture f(l10n, dark, localMillis(2025, 3, 20, 9, 0), size);
                seed(f, english);
                f.container.set(selectedDateProvider, std::string("2025-03-20"));
                paintPaper(f.window->window);
                f.window->column->setContentsMargins(24, 16, 24, 16);
                make(f);
                // Comes after make because show() appends a stretch to the column, which has to
                // stay below the widget.
                f.window->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window->window));
                settle();
                ASSERT_TRUE(f.window->window.grab().toImage().save(out + "/" + shotName(kind, english, dark)));
            };
            shoot("calendar-page", QSize(820, 1240),
                  [](CalendarFixture& f) { f.window->add(new CalendarPage(f.container, f.window->body)); });
            shoot("festival-panel", QSize(560, 1060),
                  [](CalendarFixture& f) { f.window->add(new FestivalSettingsPanel(f.container, f.window->body)); });
            shoot("contact-panel", QSize(560, 420), [](CalendarFixture& f) {
                f.window->add(new ContactEventSettingsPanel(f.container, f.window->body));
                // One row shows its error line.
                for (auto* field : f.window->body->findChildren<QLineEdit*>())
                    if (field->text().isEmpty()) {
                        // Hour 25 does not exist, so Return submits a time the field cannot
                        // accept. Only the first empty field is used; the break leaves the others
                        // as they were.
                        field->setText(QStringLiteral("25:00"));
                        QTest::keyClick(field, Qt::Key_Return);
                        break;
                    }
            });
        }
}
