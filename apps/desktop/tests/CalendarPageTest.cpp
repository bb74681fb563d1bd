/*
 * Tests the calendar page, month grid, day plan and header button as live widgets. A fixture
 * supplies a container, repositories, a clock and a window; a test seeds or overrides data, shows
 * a widget, acts on it, lets pending work settle and then looks up child widgets by object name.
 * The page and day plan read their data through providers, while the grid is also handed a
 * hand-built month so that single day states can be checked alone. In the page tests the selected
 * date and the overrides are set before the page is built, because it takes its first month from
 * that date.
 */
#include "apps/desktop/src/features/calendar/CalendarDayPlan.h"
#include "apps/desktop/src/features/calendar/CalendarHeaderButton.h"
#include "apps/desktop/src/features/calendar/CalendarMarks.h"
#include "apps/desktop/src/features/calendar/CalendarMonthView.h"
#include "apps/desktop/src/features/calendar/CalendarPage.h"
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"
#include "apps/desktop/src/app/PageRegistry.h"
#include "apps/desktop/src/state/CalendarProviders.h"
#include "apps/desktop/tests/CalendarTestSupport.h"
#include "core_domain/Ids.h"

#include <QEnterEvent>
#include <QLabel>

namespace zp::test {
namespace {

// With a parenthesis after it, u8 is an ordinary function name; written directly against a quote
// it would become the literal prefix instead. The bytes are decoded as UTF-8, which the Chinese
// expectations rely on.
QString u8(const char* text) { return QString::fromUtf8(text); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

QString textOf(QWidget* w) {
    if (auto* t = dynamic_cast<CalendarText*>(w)) return t->text();
    if (auto* l = dynamic_cast<ShellLabel*>(w)) return l->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return QStringLiteral("<none>");
}

struct PageFixture : CalendarFixture {
    using CalendarFixture::CalendarFixture;
    // The date goes into the container before the page is constructed, because the page picks its
    // month then. Setting it afterwards would leave the page on the month it opened with, as the
    // neighbouring-month test below shows.
    CalendarPage* open(const std::string& selected) {
        container.set(selectedDateProvider, selected);
        return show(new CalendarPage(container, window->body));
    }
    QString month() { return textOf(find("calendar-month-label")); }
    void click(const QString& key) {
        auto* b = find<QAbstractButton>(key);
        // A fatal assertion returns from this method alone. The calling test is marked as failed
        // but carries on with its next line, so later mismatches there may just follow from the
        // missing button.
        ASSERT_NE(b, nullptr);
        b->click();
        settle();
    }
    // Returns a null QString when the cell or its row is missing. Qt treats null and empty strings
    // as equal, so expecting QString() means "no caption text" and does not prove that the cell
    // itself exists.
    QString caption(const QString& date, const char* row) {
        auto* cell = find(QStringLiteral("day-") + date);
        auto* line = cell ? cell->findChild<QWidget*>(QLatin1String(row)) : nullptr;
        return line ? textOf(line) : QString();
    }
    // Writes through the repository as a contact import would, then settles so that an already
    // open page can catch up. The same key with another type adds a second event, which the leap
    // day test uses for Ann.
    void contact(const std::string& key, const std::string& name, int month, int day,
                 const std::string& type = "birthday") {
        repos().contactEvent.upsertFromContact(
            {.contactKey = key, .contactName = name, .eventType = type, .month = month, .day = day});
        settle();
    }
};

TEST(CalendarPage, ShowsTheSelectedMonthAndMovesByTheHeaderButtons) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        PageFixture f(*l10n);
        f.open("2024-02-10");
        EXPECT_EQ(f.month(), l10n->isEnglish() ? u8("Feb 2024") : u8("2024-02"));
        EXPECT_EQ(textOf(f.find("calendar-month-title")), f.month());
        // 2024 is a leap year, so the grid for February has to contain a 29th.
        EXPECT_TRUE(f.has("day-2024-02-29"));
        EXPECT_EQ(f.find("calendar-prev-month")->toolTip(), l10n->isEnglish() ? u8("Previous month") : u8("上个月"));
        EXPECT_EQ(f.find("calendar-today-button")->toolTip(), QString());

        f.click("calendar-today-button");
        // The fixture's clock stands in March 2025, so the today button jumps there from February
        // 2024. The selected date stays at 2024-02-10: the header buttons change the month on show
        // and leave the selection alone.
        EXPECT_EQ(f.month(), l10n->isEnglish() ? u8("Mar 2025") : u8("2025-03"));
        EXPECT_EQ(f.container.read(selectedDateProvider), "2024-02-10");
    }
    // Starting in December checks the year change in both directions: one step forward gives
    // 2025-01, and two steps back cross the boundary again to 2024-11.
    PageFixture f;
    f.open("2024-12-05");
    f.click("calendar-next-month");
    EXPECT_EQ(f.month(), "2025-01");
    EXPECT_TRUE(f.has("day-2025-01-31"));
    f.click("calendar-prev-month");
    f.click("calendar-prev-month");
    EXPECT_EQ(f.month(), "2024-11");
    EXPECT_EQ(f.container.read(selectedDateProvider), "2024-12-05");
}

TEST(CalendarPage, PickingANeighbouringMonthsDaySelectsItAndKeepsTheMonth) {
    PageFixture f;
    f.open("2025-03-20");
    f.click("day-2025-04-02"); // the grid's last week reaches into April
    EXPECT_EQ(f.container.read(selectedDateProvider), "2025-04-02");
    EXPECT_EQ(f.month(), "2025-03");
    EXPECT_EQ(textOf(f.find("calendar-day-plan-title")), u8("4 月 2 日的计划"));
    // A later change of the selected date elsewhere does not move the month either.
    f.container.set(selectedDateProvider, std::string("2025-07-01"));
    settle();
    EXPECT_EQ(f.month(), "2025-03");
}

TEST(CalendarPage, FestivalCaptionsFollowLanguageAndSwitchedOffKeys) {
    PageFixture f;
    f.open("2025-01-10");
    // The caption sits on 28 January 2025, a date that comes from the lunar calendar, whereas New
    // Year's Day on the 1st is fixed. Checking both covers the two kinds of festival.
    EXPECT_EQ(f.caption("2025-01-28", "calendar-festival-row"), u8("除夕"));
    EXPECT_EQ(f.caption("2025-01-01", "calendar-festival-row"), u8("元旦"));
    EXPECT_EQ(f.caption("2024-12-31", "calendar-festival-row"), QString()); // another month's cell

    f.repos().festivalPref.setEnabled("new_year", false);
    settle();
    EXPECT_EQ(f.caption("2025-01-01", "calendar-festival-row"), QString());

    f.setLanguage(AppLocalizations::en());
    // This key was not switched off, so the caption is gone because of the language alone. New
    // Year's Day is then enabled again to show that English does have captions for other
    // festivals.
    EXPECT_EQ(f.caption("2025-01-28", "calendar-festival-row"), QString());
    f.repos().festivalPref.setEnabled("new_year", true);
    settle();
    EXPECT_EQ(f.caption("2025-01-01", "calendar-festival-row"), u8("New Year's Day"));
}

TEST(CalendarPage, ContactCaptionsSortByNameAndSkipLeapDaysOfCommonYears) {
    PageFixture f;
    // Zoe is stored before Ann, and Ann's birthday before her anniversary, so the expected caption
    // cannot come from plain insertion order. Names decide first, and Ann's two events then appear
    // with the anniversary ahead.
    f.contact("c-z", "Zoe", 2, 29);
    f.contact("c-a", "Ann", 2, 29);
    f.contact("c-a", "Ann", 2, 29, "anniversary");
    f.open("2024-02-01");
    EXPECT_EQ(f.caption("2024-02-29", "calendar-contact-row"), u8("Ann·纪念日、Ann·生日、Zoe·生日"));
    f.click("calendar-next-month");
    f.click("calendar-today-button"); // 2025-03
    f.click("calendar-prev-month");   // 2025-02 has no 29th
    EXPECT_EQ(f.month(), "2025-02");
    EXPECT_FALSE(f.has("day-2025-02-29"));
    // 2025 has no 29 February, and the event is left out for that year. It must not slide to the
    // 28th or to 1 March, so both neighbours are checked.
    EXPECT_EQ(f.caption("2025-02-28", "calendar-contact-row"), QString());
    EXPECT_EQ(f.caption("2025-03-01", "calendar-contact-row"), QString());
}

TEST(CalendarPage, ASummaryErrorShowsItsTextAndTheHeaderStillWorks) {
    PageFixture f;
    // The override covers the provider for "2025-03" alone. April is a different provider with its
    // normal reading, which is why paging forward can recover from the error.
    f.container.overrideWith(calendarMonthProvider("2025-03"), std::function<CalendarMonthSummary(Ref&)>([](Ref&) -> CalendarMonthSummary {
        throw std::runtime_error("summary unreadable");
    }));
    f.open("2025-03-05");
    auto* error = f.find<QLabel>("calendar-error");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), u8("summary unreadable"));
    // isVisibleTo asks whether the view would show if the window did, so the result reflects the
    // page hiding the view and not the state of the window.
    EXPECT_FALSE(f.find("calendar-month-view")->isVisibleTo(&f.window->window));
    f.click("calendar-next-month");
    EXPECT_EQ(f.month(), "2025-04");
    // The pointer from March is used again here, so the label has to survive the month change and
    // merely be hidden. A page that deleted and rebuilt its error label would leave this pointer
    // dangling.
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(f.find("calendar-month-view")->isVisible());
}

TEST(CalendarPage, FailedCaptionListsLeaveTheGridWithoutCaptions) {
    PageFixture f;
    // Ann's event on 2 January is really stored. The empty contact caption at the end therefore
    // comes from the failing provider and not from a lack of data.
    f.contact("c-a", "Ann", 1, 2);
    f.container.overrideWith(festivalPrefsProvider, std::function<std::set<std::string>(Ref&)>([](Ref&) -> std::set<std::string> {
        throw std::runtime_error("prefs unreadable");
    }));
    f.container.overrideWith(contactEventsProvider(1), std::function<std::vector<ContactEvent>(Ref&)>([](Ref&) -> std::vector<ContactEvent> {
        throw std::runtime_error("contacts unreadable");
    }));
    f.open("2025-01-10");
    EXPECT_FALSE(f.find("calendar-error")->isVisible());
    // An unreadable set switches nothing off.
    EXPECT_EQ(f.caption("2025-01-01", "calendar-festival-row"), u8("元旦"));
    EXPECT_EQ(f.caption("2025-01-02", "calendar-contact-row"), QString());
}

TEST(CalendarDayPlan, AReadErrorShowsItsText) {
    CalendarFixture f;
    f.container.overrideWith(planItemsProvider, std::function<std::vector<PlanItemData>(Ref&)>([](Ref&) -> std::vector<PlanItemData> {
        throw std::runtime_error("plan unreadable");
    }));
    f.show(new CalendarDayPlan(f.container, f.window->body));
    EXPECT_EQ(textOf(f.find("calendar-day-plan-error")), u8("plan unreadable"));
    // A failed read and an empty day are different states: showing the empty text here would tell
    // the user that nothing is planned when the plans could not be read.
    EXPECT_FALSE(f.has("calendar-day-plan-empty"));
}

TEST(CalendarPage, CellsFollowWritesAndToday) {
    PageFixture f;
    f.open("2025-03-20");
    // Looks the spine up afresh on each call, so the result reflects the cell's present content
    // and not a widget found before a write.
    auto spineOf = [&](const char* date) { return f.findIn(QStringLiteral("day-") + date, "calendar-spine"); };
    EXPECT_EQ(spineOf("2025-03-10"), nullptr);
    const std::string id = f.repos().planItem.create("2025-03-10", "write");
    settle();
    ASSERT_NE(spineOf("2025-03-10"), nullptr); // re-read after the write, not the first reading
    // Done status and a result note together close the first two bars, plan and backfill. There is
    // still no review, so the third bar keeps the line colour and the day counts as a gap: 20
    // elapsed days = 0 closed + 1 gap + 19 not recorded.
    f.repos().planItem.setStatus(id, PlanStatus::done);
    f.repos().planItem.setResultNote(id, "done well");
    settle();
    auto* plan = f.findIn<CalendarMark>("day-2025-03-10", "calendar-spine-0");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->colour(), &ThemeTokens::ink);
    EXPECT_EQ(f.findIn<CalendarMark>("day-2025-03-10", "calendar-spine-1")->colour(), &ThemeTokens::ink);
    EXPECT_EQ(f.findIn<CalendarMark>("day-2025-03-10", "calendar-spine-2")->colour(), &ThemeTokens::line);
    EXPECT_EQ(textOf(f.find("calendar-month-summary")), u8("已过 20 天 · 完全闭合 0 天 · 缺口 1 天 · 未记录 19 天"));

    EXPECT_TRUE(f.has("calendar-today-marker"));
    EXPECT_NE(f.findIn("day-2025-03-20", "calendar-cell-today"), nullptr);
    // One minute past midnight moves today on without any write. The marker leaves the 20th for
    // the 21st, and the new day enters the summary as not recorded: 21 = 0 + 1 + 20.
    f.moveTo(localMillis(2025, 3, 21, 0, 1));
    EXPECT_EQ(f.findIn("day-2025-03-20", "calendar-cell-today"), nullptr);
    EXPECT_NE(f.findIn("day-2025-03-21", "calendar-cell-today"), nullptr);
    EXPECT_EQ(textOf(f.find("calendar-month-summary")), u8("已过 21 天 · 完全闭合 0 天 · 缺口 1 天 · 未记录 20 天"));
}

TEST(CalendarPage, IsTheCalendarNavigationPage) {
    const PageEntry* entry = findShellPage(QStringLiteral("calendar"));
    ASSERT_NE(entry, nullptr);
    PageFixture f;
    f.container.set(selectedDateProvider, std::string("2025-03-20"));
    ShellPage page = entry->factory(PageContext{f.container, {}}, f.window->body);
    EXPECT_EQ(page.page->objectName(), "page-calendar");
    EXPECT_NE(page.page->findChild<CalendarPage*>(), nullptr);
    // Deleted while the fixture, and with it the container the page was built on, is still alive.
    // Qt takes a deleted child off its parent, so the window body does not delete it a second
    // time.
    delete page.page;
}

// One fixture month, March 2025 with today the 20th, handed to the grid directly.
struct MonthFixture : CalendarFixture {
    using CalendarFixture::CalendarFixture;
    CalendarMonthView* view = nullptr;
    std::vector<QString> picked;

    // Feeds the view a complete input without providers or a database. Tests that need another
    // theme must install it before calling this, since the view is constructed and laid out here.
    CalendarMonthView* build() {
        CalendarMonthInput in;
        in.month = "2025-03";
        in.today = "2025-03-20";
        for (int d = 1; d <= 31; ++d) {
            CalendarDaySummary s{.date = "2025-03-" + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')).toStdString()};
            // Plain string comparison works as date comparison because the dates are year first
            // and zero padded, which is what the arg() call above ensures. The 20th is not greater
            // than itself, so today counts as elapsed.
            s.isFuture = s.date > in.today;
            in.days.push_back(s);
        }
        // Indexes run one behind the day of the month. Up to today these entries give one closed
        // day (the 6th), three gaps (the 4th, 5th and 20th) and 16 untouched days, the 20 the
        // summary test expects; the plans on the 25th stay out because it lies ahead.
        in.days[3].habitDueCount = 1;        // the 4th: a scheduled habit only
        in.days[4].moodFailed = true;        // the 5th: mood failed only
        in.days[5].planCount = in.days[5].doneCount = in.days[5].doneWithNoteCount = 1; // the 6th: sealed
        in.days[5].hasReview = true;
        in.days[5].moodAverage = 7;
        in.days[19].planCount = 1;           // today, with a plan
        in.days[24].planCount = 2;           // the 25th, in the future
        in.festivals = {{"2025-03-25", {"A", "B"}}, {"2025-03-08", {u8("妇女节")}}};
        in.contacts = {{"2025-03-25", {u8("Ann·生日")}}};
        view = show(new CalendarMonthView(window->body));
        // The lambda keeps a pointer to the fixture, so the fixture must stay where it was created
        // for as long as the view can emit.
        QObject::connect(view, &CalendarMonthView::dayPicked, [this](const QString& d) { picked.push_back(d); });
        view->setMonth(in);
        settle();
        return view;
    }
    QWidget* cell(const char* date) { return find(QStringLiteral("day-") + date); }
    // Found by type and not by name, because the box of today carries a different object name,
    // "calendar-today-marker". The date has to lie in the visible grid, as the cell is used
    // without a null check.
    CalendarCellBox* box(const char* date) { return cell(date)->findChild<CalendarCellBox*>(); }
    template <class T = QWidget> T* in(const char* date, const char* key) {
        return cell(date)->findChild<T*>(QLatin1String(key));
    }
};

TEST(CalendarMonthView, DrawsEachKindOfDay) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        const bool en = l10n->isEnglish();
        MonthFixture f(*l10n);
        f.build();
        // Six weeks of seven days: March 2025 begins on a Saturday, so its 31 days need six rows,
        // and cells of the neighbouring months fill the rest.
        EXPECT_EQ(f.view->findChildren<CalendarDayCell*>().size(), 42);

        // The future day: faint, captions, nothing else.
        auto* future = f.find<CalendarDayCell>("day-2025-03-25");
        EXPECT_EQ(future->numberColour(), &ThemeTokens::faint);
        EXPECT_EQ(textOf(f.in("2025-03-25", "calendar-festival-row")), u8("A、B"));
        EXPECT_EQ(textOf(f.in("2025-03-25", "calendar-contact-row")), u8("Ann·生日"));
        EXPECT_EQ(f.in("2025-03-25", "calendar-gap-line"), nullptr);
        EXPECT_EQ(f.in("2025-03-25", "calendar-spine"), nullptr);
        EXPECT_FALSE(f.box("2025-03-25")->wash());
        EXPECT_FALSE(f.box("2025-03-25")->border());
        EXPECT_EQ(future->accessibleName(), en ? u8("2025-03-25, Upcoming") : u8("2025-03-25，未来"));

        // Nothing recorded: the strong border.
        EXPECT_EQ(f.box("2025-03-03")->border(), std::optional<TokenRole>(&ThemeTokens::lineStrong));
        EXPECT_EQ(f.cell("2025-03-03")->accessibleName(), en ? u8("2025-03-03, Not recorded") : u8("2025-03-03，未记录"));

        // A scheduled habit only: gap line and four open bars.
        ASSERT_NE(f.in("2025-03-04", "calendar-gap-line"), nullptr);
        // The name is a temporary string. Its c_str() pointer stays valid until the end of the
        // full expression, which covers the lookup done inside in().
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.in<CalendarMark>("2025-03-04", ("calendar-spine-" + std::to_string(i)).c_str())->colour(),
                      &ThemeTokens::line);
        EXPECT_FALSE(f.box("2025-03-04")->wash());

        // The mood-failed flag closes the mood bar alone.
        EXPECT_EQ(f.in<CalendarMark>("2025-03-05", "calendar-spine-3")->colour(), &ThemeTokens::ink);
        EXPECT_EQ(f.in<CalendarMark>("2025-03-05", "calendar-spine-0")->colour(), &ThemeTokens::line);
        // The wash follows the closed bars: no wash for the 4th with none closed, wash1 here for
        // one, and wash4 for the 6th with four.
        EXPECT_EQ(f.box("2025-03-05")->wash(), std::optional<TokenRole>(&ThemeTokens::wash1));

        // Sealed: wash4, an empty space instead of the gap line, four ink bars.
        EXPECT_EQ(f.box("2025-03-06")->wash(), std::optional<TokenRole>(&ThemeTokens::wash4));
        EXPECT_EQ(f.in("2025-03-06", "calendar-gap-line"), nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.in<CalendarMark>("2025-03-06", ("calendar-spine-" + std::to_string(i)).c_str())->colour(),
                      &ThemeTokens::ink);

        // Today: tag, frame and wrapper keys.
        EXPECT_EQ(f.in("2025-03-20", "calendar-today-tag")->accessibleName(), en ? u8("Today") : u8("今"));
        EXPECT_EQ(f.find<CalendarDayCell>("day-2025-03-20")->numberColour(), &ThemeTokens::ink);
        EXPECT_NE(f.in("2025-03-20", "calendar-cell-today"), nullptr);
        EXPECT_EQ(f.box("2025-03-20")->objectName(), "calendar-today-marker");
        EXPECT_EQ(f.box("2025-03-20")->border(), std::optional<TokenRole>(&ThemeTokens::ink));

        // Weekend of the shown month with a caption; other months' cells are bare.
        EXPECT_NE(f.in("2025-03-08", "calendar-cell-weekend"), nullptr);
        EXPECT_EQ(f.in("2025-03-30", "calendar-festival-row"), nullptr);
        // 5 April 2025 is a Saturday inside the grid, yet it gets no weekend mark because it
        // belongs to another month. The 30th above is a Sunday without a festival and so has no
        // caption row.
        EXPECT_EQ(f.in("2025-04-05", "calendar-cell-weekend"), nullptr);
        EXPECT_EQ(f.find<CalendarDayCell>("day-2025-04-01")->numberColour(), &ThemeTokens::faint);
        EXPECT_EQ(f.cell("2025-04-01")->accessibleName(), en ? u8("2025-04-01, Other month") : u8("2025-04-01，非本月"));

        EXPECT_EQ(textOf(f.find("calendar-month-summary")),
                  en ? u8("20 days elapsed · 1 days fully closed · 3 days with gaps · 16 days not recorded")
                     : u8("已过 20 天 · 完全闭合 1 天 · 缺口 3 天 · 未记录 16 天"));
        QStringList legend;
        for (auto* t : f.find("calendar-legend")->findChildren<CalendarText*>()) legend << t->text();
        EXPECT_EQ(legend, en ? QStringList({u8("Spine Plan · Backfill · Review · Mood"), u8("Recorded, not closed"),
                                            u8("Not recorded")})
                             : QStringList({u8("脊线四位 计划 · 回填 · 复盘 · 心态"), u8("有记录未闭合"), u8("未记录")}));
        EXPECT_NE(f.find("calendar-legend-spine-3"), nullptr);
        EXPECT_NE(f.find("calendar-legend-gap-line"), nullptr);
        EXPECT_NE(f.find("calendar-legend-empty"), nullptr);

        f.find<QAbstractButton>("day-2025-04-01")->click();
        // The view reports the date through its signal even for a cell outside the month. A new
        // fixture is built for each language, so the list starts empty both times.
        EXPECT_EQ(f.picked, std::vector<QString>{"2025-04-01"});
    }
}

TEST(CalendarMonthView, TodaysNumberAndTagShrinkToANarrowCell) {
    auto numberFont = [](MonthFixture& f, const char* date) {
        return f.in<CalendarText>(date, "calendar-day-number")->font().pointSizeF();
    };
    MonthFixture wide(AppLocalizations::en());
    wide.build();
    // Seven columns share a window 300 pixels wide, which leaves less than 43 pixels for a cell.
    // Today's cell must fit its tag beside the number, so its number is the one expected to
    // shrink.
    MonthFixture narrow(AppLocalizations::en(), false, localMillis(2025, 3, 20, 9, 0), QSize(300, 900));
    narrow.build();
    EXPECT_EQ(numberFont(wide, "2025-03-20"), numberFont(wide, "2025-03-21"));
    EXPECT_LT(numberFont(narrow, "2025-03-20"), numberFont(narrow, "2025-03-21"));
    EXPECT_EQ(numberFont(narrow, "2025-03-21"), numberFont(wide, "2025-03-21")); // never grows or shrinks alone
    auto* tag = narrow.in("2025-03-20", "calendar-today-tag");
    auto* cell = narrow.cell("2025-03-20");
    // The tag's width is the x position just past its last pixel, so after mapping to the cell it
    // may equal the cell's width and still fit.
    EXPECT_LE(tag->mapTo(cell, QPoint(tag->width(), 0)).x(), cell->width());
}

TEST(CalendarMonthView, RowsFollowTheThemesDensity) {
    for (auto [profile, height] : {std::pair{DensityProfile::compact, 68}, std::pair{DensityProfile::roomy, 84}}) {
        MonthFixture f;
        // Installed before build() so that the view already finds this density when it is created.
        AppTheme::install(&f.window->window, AppTheme::buildLight(profile, AppAccent::ink));
        f.build();
        EXPECT_EQ(f.cell("2025-03-04")->height(), height);
    }
}

struct PlanFixture : CalendarFixture {
    using CalendarFixture::CalendarFixture;
    // Inserts a complete row so that a test can choose status, source and origin directly. Times
    // are minutes since midnight: 540 is shown as 09:00, 1200 as 20:00 and 1440 as 24:00.
    std::string item(const std::string& title, std::optional<std::int64_t> start, std::optional<std::int64_t> end,
                     const std::string& status = "pending", const std::string& source = "manual",
                     std::optional<std::string> origin = std::nullopt) {
        PlanItemRepository::NewItem row;
        row.id = uuidV7();
        row.date = "2025-03-05";
        row.title = title;
        row.plannedStart = start;
        row.plannedEnd = end;
        row.status = status;
        row.sourceType = source;
        row.originRef = origin;
        // Moves the clock on before each insert so that no two rows share a creation time, which
        // would leave their order open.
        clock.advanceMillis(1000); // creation order
        return repos().planItem.insert(row);
    }
    QString cellOf(const std::string& id, const char* key) {
        auto* row = find(QStringLiteral("calendar-day-plan-item-") + qs(id));
        auto* w = row ? row->findChild<QWidget*>(QLatin1String(key)) : nullptr;
        return w ? textOf(w) : QStringLiteral("<none>");
    }
};

TEST(CalendarDayPlan, RowsInCreationOrderWithTheirLabels) {
    PlanFixture f(AppLocalizations::en());
    f.container.set(selectedDateProvider, std::string("2025-03-05"));
    const std::string late = f.item("late start", 1200, 1440);
    const std::string none = f.item("no start", std::nullopt, 600, "deferred", "todo", "recurring:r1");
    const std::string start = f.item("start only", 540, std::nullopt, "cancelled", "habit");
    f.show(new CalendarDayPlan(f.container, f.window->body));
    EXPECT_EQ(textOf(f.find("calendar-day-plan-title")), u8("Plan for Mar 5"));
    EXPECT_EQ(f.cellOf(late, "calendar-day-plan-time"), u8("20:00–24:00"));
    EXPECT_EQ(f.cellOf(none, "calendar-day-plan-time"), u8("No time set"));
    EXPECT_EQ(f.cellOf(none, "calendar-day-plan-source"), u8("Recurring"));
    EXPECT_EQ(f.cellOf(none, "calendar-day-plan-status"), u8("Deferred"));
    EXPECT_EQ(f.cellOf(start, "calendar-day-plan-time"), u8("09:00"));
    EXPECT_EQ(f.cellOf(late, "calendar-day-plan-status"), u8("<none>"));

    auto titleOf = [&](const std::string& id) {
        return f.find(QStringLiteral("calendar-day-plan-item-") + qs(id))
            ->findChild<ShellLabel*>(QStringLiteral("calendar-day-plan-title-text"));
    };
    // Strike-through marks the cancelled item; a deferred one keeps its plain title.
    EXPECT_FALSE(titleOf(none)->font().strikeOut());
    EXPECT_TRUE(titleOf(start)->font().strikeOut());
    auto timeOf = [&](const std::string& id) {
        return f.find(QStringLiteral("calendar-day-plan-item-") + qs(id))
            ->findChild<CalendarText*>(QStringLiteral("calendar-day-plan-time"));
    };
    EXPECT_EQ(timeOf(none)->colour(), &ThemeTokens::meta);
    EXPECT_EQ(timeOf(start)->colour(), &ThemeTokens::ink2);

    std::vector<int> ys;
    // The starts are 1200, none and 540 in creation order. Sorting by time would put the last row
    // above the first, so rising y values show that creation order wins.
    for (const auto& id : {late, none, start}) ys.push_back(f.find(QStringLiteral("calendar-day-plan-item-") + qs(id))->y());
    EXPECT_LT(ys[0], ys[1]);
    EXPECT_LT(ys[1], ys[2]);

    f.container.set(selectedDateProvider, std::string("2025-03-06"));
    settle();
    EXPECT_EQ(textOf(f.find("calendar-day-plan-empty")), u8("No plans on this day"));
    f.setLanguage(AppLocalizations::zh());
    EXPECT_EQ(textOf(f.find("calendar-day-plan-title")), u8("3 月 6 日的计划"));
    EXPECT_EQ(textOf(f.find("calendar-day-plan-empty")), u8("这一天还没有计划"));
}

TEST(CalendarHeaderButton, HoverChangesAtOnce) {
    CalendarFixture f;
    auto* b = f.show(new CalendarHeaderButton("calendar-next-month", CalendarHeaderButton::Chevron::right, f.window->body));
    // The button gets no visible text, and its accessible name then comes from the second
    // argument.
    b->setLabel(QString(), u8("Next month"));
    EXPECT_EQ(b->accessibleName(), u8("Next month"));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // sendEvent delivers the event before it returns, and nothing is settled before the check.
    // Hover state that waited for a timer or an animation would fail here.
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->hovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_FALSE(b->hovered());
}

} // namespace
} // namespace zp::test
