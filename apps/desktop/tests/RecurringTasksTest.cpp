/*
 * Follows recurring rules from typed text to stored rows and the plan items made from them,
 * through the form, the list section and the rail panel. Tests write rules either through the form
 * or straight into the repository with rule(), and call settle() before reading widgets that react
 * to a change. The selected day is a Saturday while the fixture's today is a Tuesday, so planning
 * for the wrong one shows. Failures come from database triggers that abort real statements, which
 * lets one step succeed and the next fail.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "apps/desktop/src/shell/ToolRail.h"
#include "apps/desktop/src/features/recurring/RecurringRailPanel.h"
#include "apps/desktop/src/features/recurring/RecurringTaskDialog.h"
#include "apps/desktop/src/features/recurring/RecurringTaskSection.h"
#include "apps/desktop/src/features/recurring/RecurringText.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// In a weekday mask Monday is the lowest bit, so Saturday is 32. The form numbers days from 1, so
// day n is bit 1 << (n - 1): day 6 is 1 << 5 = 32.
constexpr const char* saturday = "2025-03-08";

struct RecurringTest : ::testing::Test {
    HabitFixture f; // today 2025-03-04, a Tuesday
    ControlWindow window{AppLocalizations::en()};

    void SetUp() override {
        f.container.set(selectedDateProvider, std::string(saturday));
        window.show();
    }
    RecurringTaskRepository& rules() { return f.repos().recurring; }
    // Stores a rule without the form, so none of the form's adjustments apply: a start of 300
    // (05:00) stays 300. The defaults give a rule for every day (127) at 540 = 9 * 60, or 09:00,
    // that began before the selected day and is therefore due on it.
    std::string rule(const std::string& title, int mask = 127, int start = 540, int duration = 30,
                     std::optional<std::string> startDate = std::string("2025-01-01")) {
        RecurringTaskFields fields;
        fields.title = title;
        fields.weekdayMask = mask;
        fields.startMinute = start;
        fields.durationMinutes = duration;
        fields.startDate = startDate;
        return rules().create(fields);
    }
    // The id must belong to an existing row, since the result is dereferenced unchecked. Deleted
    // rules are still found, which lets a test read their deletedAt.
    RecurringTaskData stored(const std::string& id) { return *f.db->recurringTask().findById(id); }
    std::vector<PlanItemData> itemsOn(const std::string& date) { return f.repos().planItem.listByDate(date); }
};

struct DialogTest : RecurringTest {
    // A member of the derived fixture is destroyed before those of its base, so the dialog goes
    // before the window and container it uses.
    std::unique_ptr<RecurringTaskDialog> dialog;
    // Without an argument the form is for a new rule; with one it edits that rule. The two differ
    // on submit: only a new rule gets the selected weekday merged in.
    void open(std::optional<RecurringTaskData> existing = std::nullopt) {
        dialog = std::make_unique<RecurringTaskDialog>(window.body, f.container, existing);
        dialog->show();
        settle();
    }
    QString saveText() { return child<QAbstractButton>(dialog.get(), "recurring-dialog-save")->text(); }
    void title(const QString& text) { child<QLineEdit>(dialog.get(), "recurring-dialog-title")->setText(text); }
    void duration(const QString& text) { child<QLineEdit>(dialog.get(), "recurring-dialog-duration")->setText(text); }
};

} // namespace

TEST(RecurringText, DurationsAndDaySummaries) {
    // Whole minutes from 1 to 1440 pass, with spaces around them ignored. Hexadecimal counts,
    // 0x5A0 being 5 * 256 + 10 * 16 = 1440, but a leading zero does not mean octal: "010" is 10. A
    // prefix without digits and a number too large for an int give no value instead of a wrong
    // one.
    for (const auto& [text, minutes] : std::vector<std::pair<QString, std::optional<int>>>{
             {" 45 ", 45}, {"1440", 1440}, {"0x5A0", 1440}, {"010", 10}, {"+7", 7}, {"0", std::nullopt},
             {"1441", std::nullopt}, {"1.5", std::nullopt}, {"", std::nullopt}, {"-5", std::nullopt},
             {"0x", std::nullopt}, {"99999999999999999999", std::nullopt}})
        EXPECT_EQ(parseDurationMinutes(text), minutes) << text.toStdString();
    const auto& en = AppLocalizations::en();
    const auto& zh = AppLocalizations::zh();
    // Three sets have names of their own: 127 is all seven bits, 31 = 1 + 2 + 4 + 8 + 16 is Monday
    // to Friday, and 96 = 32 + 64 is the weekend. Others are spelled out, as 5 = 1 + 4 is Monday
    // and Wednesday.
    for (const auto& [mask, english, chinese] : std::vector<std::tuple<int, QString, QString>>{
             {0, "Not selected", "未选"}, {127, "Every day", "每天"}, {31, "Weekdays", "工作日"},
             {96, "Weekend", "周末"}, {5, "Mon, Wed", "周一、周三"}}) {
        EXPECT_EQ(weekdayMaskSummary(en, mask), english);
        EXPECT_EQ(weekdayMaskSummary(zh, mask), chinese);
    }
    RecurringTaskData task;
    task.weekdayMask = 31;
    task.startMinute = 540;
    task.durationMinutes = 30;
    EXPECT_EQ(recurringDetailLine(en, task, true), "09:00 · Weekdays · 30 min · Enabled");
    EXPECT_EQ(recurringDetailLine(zh, task, true), "09:00 · 工作日 · 30 分钟 · 启用中");
    // The last minute of a day is 1439, so 1440 has no clock time and shows as dashes rather than
    // as 24:00 or 00:00.
    task.startMinute = 1440;
    EXPECT_EQ(recurringDetailLine(en, task, false), "--:-- · Weekdays · 30 min · Disabled");
}

TEST_F(DialogTest, ANewRuleStartsWithTheSelectedWeekdayAdded) {
    open();
    // Monday to Friday (31) plus the selected Saturday (32) make 63.
    EXPECT_EQ(dialog->weekdayMask(), 63);
    EXPECT_EQ(textOf(dialog.get(), "recurring-dialog-weekday-summary"), "Mon, Tue, Wed, Thu, Fri, Sat");
    EXPECT_EQ(dialog->startDate(), saturday);
    EXPECT_EQ(dialog->startMinute(), 540);
}

TEST_F(DialogTest, MergedWeekdayAndEarlyStartNeedASecondPress) {
    open();
    title("Stretch");
    // Takes Saturday out again, 63 - 32 = 31, so the rule would miss the selected day. Together
    // with a start of 330 (05:30) this gives the first submit two things to adjust.
    QTest::mouseClick(child<QWidget>(dialog.get(), "recurring-dialog-weekday-6"), Qt::LeftButton);
    EXPECT_EQ(dialog->weekdayMask(), 31);
    dialog->setStartMinute(330);
    dialog->submit();
    EXPECT_EQ(dialog->notice(),
              "Sat was merged into the repeat days so it shows up today\n"
              "Start time was before 06:00, moved to 06:00 (the timeline only shows after 06:00)");
    // The first submit writes its adjustments into the form and stores nothing: 330 becomes 360
    // (06:00) and 31 becomes 63. The user sees the new values before confirming them.
    EXPECT_EQ(child<TimeField>(dialog.get(), "recurring-dialog-time")->value(), 360);
    EXPECT_EQ(dialog->weekdayMask(), 63);
    EXPECT_EQ(saveText(), "Confirm save");
    EXPECT_TRUE(rules().listActive().empty());

    // The form now holds the adjusted values, so this press saves. It also puts the rule's item
    // into the selected day, at the moved start.
    dialog->submit();
    EXPECT_TRUE(dialog->isClosed());
    const auto saved = rules().listActive();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].weekdayMask, 63);
    EXPECT_EQ(saved[0].startMinute, 360);
    const auto items = itemsOn(saturday);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].plannedStart, 360);
}

TEST_F(DialogTest, AnEditedRuleOnlyMovesItsStartAndAnyDayChangeDropsTheNotice) {
    // Monday only, at 05:00. The selected Saturday is not in the mask, yet the notice below speaks
    // of the start alone: an edit leaves the chosen days as they are.
    const std::string id = rule("Early", 1, 300);
    open(stored(id));
    dialog->submit();
    EXPECT_EQ(dialog->notice(), "Start time was before 06:00, moved to 06:00 (the timeline only shows after 06:00)");
    // Adds Wednesday, 1 + 4 = 5. The notice described the form as it was, so changing a day
    // withdraws it and the button returns to its plain label.
    dialog->toggleWeekday(3);
    EXPECT_FALSE(dialog->notice());
    EXPECT_EQ(saveText(), "Save");
    dialog->submit(); // the moved start is in the form now: no new notice
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(stored(id).startMinute, 360);
    EXPECT_EQ(stored(id).weekdayMask, 5);
    EXPECT_TRUE(itemsOn(saturday).empty()); // an edit materialises nothing itself
}

TEST_F(DialogTest, AWindowFromMidnightMovesNothingAndBadInputIsRefused) {
    AppPreferences prefs = AppPreferences::defaults();
    // With the day starting at midnight no start is too early, so the 05:00 set further down is
    // kept and needs no second press. The preference is overridden before the form is opened.
    prefs.dailyStartHour = 0;
    f.container.override(currentPreferencesProvider, prefs);
    open();
    title("Night");
    for (const char* bad : {"0", "1441", "1.5", ""}) {
        duration(bad);
        dialog->submit();
        EXPECT_EQ(textOf(dialog.get(), "dialog-error"), "Duration must be an integer in 1..1440 (minutes)") << bad;
    }
    duration("0x5A0");
    // The duration is valid by now (0x5A0 is 1440, the upper limit), which leaves the missing
    // start as the only thing to refuse.
    dialog->setStartMinute(std::nullopt);
    dialog->submit();
    EXPECT_EQ(textOf(dialog.get(), "dialog-error"), "Start time must be HH:mm (e.g. 09:00)");
    dialog->setStartMinute(300);
    dialog->submit();
    ASSERT_TRUE(dialog->isClosed());
    const auto saved = rules().listActive();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].startMinute, 300);
    EXPECT_EQ(saved[0].durationMinutes, 1440);
}

TEST_F(DialogTest, AFailingMaterialisationAfterTheCreateClosesWithAWarning) {
    // Inserts into recurring_task still work, so the rule is stored and only its plan item fails.
    // The untouched form already includes Saturday and starts at 09:00, so one submit gets that
    // far without a notice.
    f.db->executeScript("CREATE TRIGGER no_items BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    open();
    title("Walk");
    dialog->submit();
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(rules().listActive().size(), 1u);
    QWidget* message = OverlayHost::of(window.body).currentMessage();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->accessibleName().startsWith(
        "Recurring task saved, but it could not be scheduled into the day: "))
        << message->accessibleName().toStdString();
}

TEST_F(RecurringTest, SectionListsActiveRulesByTitleCodeUnits) {
    // Created in neither the listed order nor its reverse. By code units "A" (65) comes before "a"
    // (97) and "b" (98), so capitals sort ahead of small letters. The inactive rule must not
    // appear at all.
    const std::string b = rule("b", 31, 540, 30), upper = rule("A", 5), lower = rule("a");
    const std::string off = rule("off");
    rules().setActive(off, false);
    auto* section = window.add(new RecurringTaskSection(f.container, window.body));
    settle();
    std::vector<QString> order;
    for (auto* row : section->findChildren<QWidget*>(QRegularExpression("^recurring-row-")))
        order.push_back(row->objectName());
    // Children come in creation order, which is the listed order.
    EXPECT_EQ(order, (std::vector<QString>{QString::fromStdString("recurring-row-" + upper),
                                           QString::fromStdString("recurring-row-" + lower),
                                           QString::fromStdString("recurring-row-" + b)}));
    EXPECT_EQ(textOf(section, QString::fromStdString("recurring-detail-" + b)), "09:00 · Weekdays · 30 min · Enabled");
    EXPECT_EQ(textOf(section, QString::fromStdString("recurring-detail-" + upper)), "09:00 · Mon, Wed · 30 min · Enabled");
    // A rule saved elsewhere shows up without a manual refresh.
    rule("c");
    settle();
    EXPECT_EQ(section->findChildren<QWidget*>(QRegularExpression("^recurring-row-")).size(), 4);
}

TEST_F(RecurringTest, SectionOpensTheFormEmptyFromAddAndWithTheRuleFromItsRow) {
    const std::string id = rule("Stretch");
    auto* section = window.add(new RecurringTaskSection(f.container, window.body));
    settle();
    click(section, "recurring-add");
    click(section, QString::fromStdString("recurring-edit-" + id));
    // The row opens its form once its own press has returned.
    settle();
    // The fixture records each request to open the form. Add passes no rule, which means a new
    // one; a row passes its own rule.
    const auto& opened = f.dialogs->recurringTaskRequests;
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_FALSE(opened[0]);
    ASSERT_TRUE(opened[1]);
    EXPECT_EQ(opened[1]->id, id);
    EXPECT_EQ(opened[1]->title, "Stretch");
}

TEST_F(RecurringTest, RailPanelListsTogglesAndDeletesRules) {
    auto* panel = window.add(new RecurringRailPanel(f.container, window.body));
    settle();
    EXPECT_EQ(textOf(panel, "recurring-rules-empty"), "No recurring rule yet");
    EXPECT_EQ(textOf(panel, "recurring-rules-empty-hint"), "Use ＋ at the top right to add one");
    EXPECT_FALSE(panel->findChild<QLabel*>("recurring-rules-count"));

    // Only Daily can be due on 8 March: Never ends up with no weekday at all, and Later starts on
    // 1 April. That is why three listed rules give a single plan item below.
    const std::string daily = rule("Daily", 127, 480), none = rule("Never", 0 + 1, 600), later =
        rule("Later", 127, 700, 30, std::string("2025-04-01"));
    // This SQL goes past the repository, so the provider is invalidated by hand to have the panel
    // read the rules again.
    f.db->executeScript("UPDATE recurring_task SET weekday_mask = 0 WHERE id = '" + none + "'");
    f.container.invalidate(recurringRulesProvider);
    settle();
    EXPECT_EQ(textOf(panel, "recurring-rules-count"), "3 rule(s) · auto-scheduled on matching days");
    EXPECT_EQ(textOf(panel, QString::fromStdString("recurring-rule-detail-" + none)), "Not selected · 30 min · Enabled");
    // Shown with the rules, the panel has put the due one into the selected day.
    ASSERT_EQ(itemsOn(saturday).size(), 1u);

    // Disabling keeps the day's item; every row is disabled while the action runs.
    bool rowsLockedDuringAction = false;
    // The lock is over once the click has been handled, so it has to be sampled in the middle of
    // the action, when the rules provider reports a change.
    auto connection = QObject::connect(f.container.notifier(recurringRulesProvider), &ProviderNotifier::changed, panel,
                                       [&] {
                                           QList<QPushButton*> buttons;
                                           for (auto* b : panel->findChildren<QPushButton*>())
                                               if (!b->parentWidget()->isHidden()) buttons << b; // rows being replaced are hidden
                                           // The signal may come more than once, so one locked
                                           // sample is enough and later ones cannot clear it. An
                                           // empty list is ruled out first because none_of is true
                                           // for it.
                                           rowsLockedDuringAction = rowsLockedDuringAction ||
                                               (!buttons.isEmpty() &&
                                                std::none_of(buttons.begin(), buttons.end(),
                                                             [](QPushButton* b) { return b->isEnabled(); }));
                                       });
    click(panel, QString::fromStdString("recurring-rule-active-" + daily));
    // The lambda refers to a local of this test, while the panel it is tied to lives on in the
    // fixture's window; left connected, a later change would write to a dead variable.
    QObject::disconnect(connection);
    EXPECT_TRUE(rowsLockedDuringAction);
    EXPECT_EQ(stored(daily).active, 0);
    EXPECT_EQ(textOf(panel, QString::fromStdString("recurring-rule-detail-" + daily)), "Every day · 30 min · Disabled");
    EXPECT_EQ(child<QPushButton>(panel, QString::fromStdString("recurring-rule-active-" + daily))->text(), "Enable");
    EXPECT_EQ(itemsOn(saturday).size(), 1u);

    // Enabling a rule that does not start until April adds nothing.
    click(panel, QString::fromStdString("recurring-rule-active-" + later));
    // The first click disabled the rule and this one enables it again, which is the step that
    // could have planned an item.
    click(panel, QString::fromStdString("recurring-rule-active-" + later));
    EXPECT_EQ(stored(later).active, 1);
    EXPECT_EQ(itemsOn(saturday).size(), 1u);

    // Answers for the two delete clicks, in order: the first is declined and must leave the rule
    // alone, the second is accepted.
    f.dialogs->confirms = {false, true};
    click(panel, QString::fromStdString("recurring-rule-delete-" + later));
    EXPECT_FALSE(stored(later).deletedAt);
    EXPECT_EQ(f.dialogs->confirmRequests.back().title, "Delete recurring task");
    click(panel, QString::fromStdString("recurring-rule-delete-" + later));
    // Deletion marks the row and keeps it, so it can still be read here. The count drops to two
    // although Daily is disabled: disabled rules are counted, deleted ones are not.
    EXPECT_TRUE(stored(later).deletedAt);
    EXPECT_EQ(textOf(panel, "recurring-rules-count"), "2 rule(s) · auto-scheduled on matching days");

    // A new selected date is materialised while the panel is shown.
    click(panel, QString::fromStdString("recurring-rule-active-" + daily));
    // Daily was switched on again just above, and 9 March is a Sunday, which its mask of 127
    // includes.
    f.container.set(selectedDateProvider, std::string("2025-03-09"));
    settle();
    EXPECT_EQ(itemsOn("2025-03-09").size(), 1u);
}

TEST_F(RecurringTest, RailPanelShowsAFailedAutoSchedulingBelowUsableRules) {
    const std::string id = rule("Daily");
    f.db->executeScript("CREATE TRIGGER no_items BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    auto* panel = window.add(new RecurringRailPanel(f.container, window.body));
    settle();
    EXPECT_TRUE(textOf(panel, "recurring-rail-auto-error").startsWith("Auto-scheduling failed: "));
    EXPECT_TRUE(textOf(panel, "recurring-rail-auto-error").contains("disk full"));
    EXPECT_EQ(textOf(panel, "recurring-rules-count"), "1 rule(s) · auto-scheduled on matching days");
    // A refused action shows its own line, and the rules stay as they were.
    f.db->executeScript("CREATE TRIGGER no_updates BEFORE UPDATE ON recurring_task BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Disabling is an UPDATE, which the second trigger aborts. The first trigger affects only the
    // automatic scheduling, so the two failures are reported on separate lines.
    click(panel, QString::fromStdString("recurring-rule-active-" + id));
    EXPECT_TRUE(textOf(panel, "recurring-rail-error").startsWith("Rule action failed: "));
    EXPECT_EQ(stored(id).active, 1);
    // A failed action must release the lock too, or the rows would stay disabled.
    EXPECT_FALSE(panel->isBusy());
}

namespace {

// Whether some fully covered pixel of what the widget draws (no background behind it) lies
// within tolerance of the colour; the edges of glyphs blend and are left out.
bool showsColour(QWidget* widget, const QColor& colour, int tolerance = 6) {
    // Starts fully transparent, so a pixel with alpha 255 can only come from the widget's own
    // drawing. A widget without any area has no pixels and gives false.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Channels are compared one by one: with a tolerance of 6, a red of 100 matches 94 to
            // 106, and green and blue must match as well.
            if (c.alpha() == 255 && std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance && std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

} // namespace

// A toggle updates the rule's own row; the other rows and the toggled one stay the same widgets.
TEST_F(RecurringTest, RailPanelUpdatesRowsInPlace) {
    const std::string a = rule("A", 127, 480), b = rule("B", 31, 600);
    auto* panel = window.add(new RecurringRailPanel(f.container, window.body));
    settle();
    // A QPointer turns null when its widget is destroyed. A rebuilt row therefore fails the
    // comparisons below, even if the new widget happened to get the old address.
    const QPointer<QWidget> rowA = child(panel, QString::fromStdString("recurring-rule-" + a));
    const QPointer<QWidget> rowB = child(panel, QString::fromStdString("recurring-rule-" + b));
    ASSERT_TRUE(rowA && rowB);
    click(panel, QString::fromStdString("recurring-rule-active-" + a));
    EXPECT_EQ(child(panel, QString::fromStdString("recurring-rule-" + a)), rowA.data());
    EXPECT_EQ(child(panel, QString::fromStdString("recurring-rule-" + b)), rowB.data());
    EXPECT_EQ(textOf(panel, QString::fromStdString("recurring-rule-detail-" + a)), "Every day · 30 min · Disabled");
    // A new rule earlier in the day takes its place above the others; a deleted one goes.
    const std::string early = rule("Early", 127, 300);
    f.container.invalidate(recurringRulesProvider);
    settle();
    // Reads the layout rather than the child list: the early row is created last but belongs
    // first, and only the layout shows its place. Items without a widget are skipped.
    auto order = [&] {
        std::vector<QString> out;
        auto* box = rowA->parentWidget();
        for (int i = 0; i < box->layout()->count(); ++i)
            if (QWidget* w = box->layout()->itemAt(i)->widget()) out.push_back(w->objectName());
        return out;
    };
    EXPECT_EQ(order(), (std::vector<QString>{QString::fromStdString("recurring-rule-" + early),
                                             QString::fromStdString("recurring-rule-" + a),
                                             QString::fromStdString("recurring-rule-" + b)}));
    f.dialogs->confirms = {true};
    click(panel, QString::fromStdString("recurring-rule-delete-" + b));
    settle();
    // Null means that the deleted rule's row was destroyed, not merely hidden.
    EXPECT_FALSE(rowB);
    EXPECT_EQ(child(panel, QString::fromStdString("recurring-rule-" + a)), rowA.data());
    EXPECT_EQ(textOf(panel, "recurring-rules-count"), "2 rule(s) · auto-scheduled on matching days");
}

// In the 290-wide rail nothing is wider than the rail, in either language, with the longest
// detail lines: the actions and the rail's "+" stay in sight and the details are cut.
TEST_F(RecurringTest, RailPanelFitsTheRailInBothLanguages) {
    // 63 has no short name, so six day names are written out, and 1440 is the longest duration
    // allowed. The unbroken title has no space to wrap at.
    rule(std::string(60, 'W'), 63, 480, 1440); // six weekdays, a long title
    rule("Short", 0b1010101, 600);
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        // Each language gets its own window, which goes at the end of its round. It is 700 wide,
        // so the limit being tested comes from the rail's 290 and not from the window.
        ControlWindow rail(*l10n, false, QSize(700, 900));
        auto* panel = new RecurringRailPanel(f.container, rail.body);
        auto* tool = rail.add(new ToolRail({{l10n->recurringRules(), panel,
                                             RailAddAction{QStringLiteral("+"), [] {}, QStringLiteral("rail-add-recurring")}}},
                                           false, 290, rail.body));
        rail.show();
        settle();
        auto* scroll = tool->findChild<QScrollArea*>("shell-rail-scroll");
        ASSERT_NE(scroll, nullptr);
        // Measured against the viewport instead of 290, because margins or a scroll bar can leave
        // less than the full rail.
        const int room = scroll->viewport()->width();
        EXPECT_LE(scroll->widget()->width(), room) << l10n->recurringRules().toStdString();
        // Converts a widget's right edge to viewport coordinates, so the offsets of all the
        // layouts between them count. mapTo requires the viewport to be an ancestor of the widget.
        auto rightEdge = [&](QWidget* w) { return w->mapTo(scroll->viewport(), QPoint(w->width(), 0)).x(); };
        auto* add = tool->findChild<QWidget*>("rail-add-recurring");
        ASSERT_NE(add, nullptr);
        EXPECT_LE(rightEdge(add), room);
        for (auto* button : panel->findChildren<QPushButton*>()) EXPECT_LE(rightEdge(button), room) << button->objectName().toStdString();
        for (auto* label : panel->findChildren<QLabel*>()) EXPECT_LE(rightEdge(label), room) << label->objectName().toStdString();
    }
}

// A language or theme switch while the panel shows reaches every line and action at once.
TEST_F(RecurringTest, RailPanelFollowsALiveLanguageAndThemeSwitch) {
    const std::string id = rule("Read", 63, 480);
    ControlWindow zh(AppLocalizations::zh(), false, QSize(420, 600));
    auto* panel = zh.add(new RecurringRailPanel(f.container, zh.body));
    zh.show();
    settle();
    const QString key = QString::fromStdString(id);
    // Looks the button up by name on each call, so it reads the current text even if the widget
    // had been replaced.
    auto button = [&](const char* prefix) { return child<QPushButton>(panel, prefix + key)->text(); };
    EXPECT_EQ(button("recurring-rule-active-"), QString::fromUtf8("停用"));
    EXPECT_EQ(button("recurring-rule-delete-"), QString::fromUtf8("删除"));
    EXPECT_TRUE(textOf(panel, "recurring-rules-count").startsWith(QString::fromUtf8("共 1 条规则")));
    const QPointer<QWidget> row = child(panel, "recurring-rule-" + key);

    // Changes the language of the open window; the panel is neither recreated nor told directly.
    zh.scope->setLocalizations(AppLocalizations::en());
    settle();
    EXPECT_EQ(button("recurring-rule-active-"), "Disable");
    EXPECT_EQ(button("recurring-rule-delete-"), "Delete");
    EXPECT_EQ(textOf(panel, "recurring-rules-count"), "1 rule(s) · auto-scheduled on matching days");
    EXPECT_EQ(textOf(panel, "recurring-rule-detail-" + key), "Mon, Tue, Wed, Thu, Fri, Sat · 30 min · Enabled");
    EXPECT_EQ(child(panel, "recurring-rule-" + key), row.data()) << "relabelled, not rebuilt";

    const ThemeTokens light = ThemeTokens::lightFor(AppAccent::ink), dark = ThemeTokens::darkFor(AppAccent::ink);
    // Both pointers are taken once and used again after the theme switch, so the row's widgets
    // have to survive it.
    auto* title = child<QWidget>(panel, "recurring-rule-title-" + key);
    auto* remove = child<QWidget>(panel, "recurring-rule-delete-" + key);
    EXPECT_TRUE(showsColour(title, light.ink));
    // Shows that the light and dark inks are further apart than the tolerance. Without this, a
    // title still painted in the old colour could pass for the new one.
    EXPECT_FALSE(showsColour(title, dark.ink));
    EXPECT_TRUE(showsColour(remove, light.accentInk));
    AppTheme::install(&zh.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
    settle();
    EXPECT_TRUE(showsColour(title, dark.ink));
    EXPECT_FALSE(showsColour(title, light.ink));
    EXPECT_TRUE(showsColour(remove, dark.accentInk));
    // The old colour must be gone as well: finding only the new one would also accept a button
    // repainted in part.
    EXPECT_FALSE(showsColour(remove, light.accentInk));
}
