#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/EstUnitPicker.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "apps/desktop/src/features/today/OutcomeComposer.h"
#include "apps/desktop/src/features/today/PlanItemDetailDialog.h"
#include "apps/desktop/src/features/today/SlotFillDialog.h"
#include "apps/desktop/src/features/today/SlotContextMenu.h"
#include "apps/desktop/src/features/today/SlotRangeDialog.h"
#include "apps/desktop/src/features/today/TodoPlanDialog.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QApplication>
#include <QWheelEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

template <class W = QWidget> W* child(QWidget* root, const QString& key) {
    auto* w = root->findChild<W*>(key);
    EXPECT_TRUE(w) << key.toStdString();
    return w;
}

QString text(QWidget* root, const QString& key) {
    auto* label = child<QLabel>(root, key);
    return label ? label->text() : QString();
}

void click(QWidget* root, const QString& key) {
    if (auto* w = child(root, key)) QTest::mouseClick(w, Qt::LeftButton);
}

// Chooses the entry of a menu button's menu.
void pickFromMenu(QToolButton* button, int value) {
    ASSERT_TRUE(button && button->menu());
    for (QAction* a : button->menu()->actions())
        if (a->data().toInt() == value) return a->trigger();
    ADD_FAILURE() << "no entry " << value;
}

struct RangeFixture {
    ControlWindow w;
    SlotRangeDialog* dialog;

    RangeFixture(int start, std::optional<int> end = std::nullopt, bool reminder = true,
                 DayWindow window = DayWindow(), const AppLocalizations& l10n = AppLocalizations::zh())
        : w(l10n) {
        w.show();
        dialog = new SlotRangeDialog(w.body, QStringLiteral("2025-03-05"), start, end, reminder, window);
        dialog->open();
        settle();
    }
    ~RangeFixture() { delete dialog; }
    std::pair<int, int> range() const { return {dialog->start(), dialog->end()}; }
    void key(QWidget* target, Qt::Key k) {
        QTest::keyClick(target, k);
        settle();
    }
};

} // namespace

TEST(TimeFieldTest, PicksHourThenMinuteAndClears) {
    ControlWindow w;
    std::vector<std::optional<int>> reported;
    auto* field = w.add(new TimeField(std::nullopt, [&](std::optional<int> v) { reported.push_back(v); }));
    w.show();
    EXPECT_EQ(field->hourBox()->currentIndex(), -1);
    EXPECT_EQ(field->hourBox()->placeholderText(), "选择小时");
    EXPECT_EQ(field->minuteBox()->placeholderText(), "选择分钟");
    EXPECT_FALSE(field->minuteBox()->isEnabled());
    EXPECT_FALSE(field->clearButton()->isEnabled());
    Q_EMIT field->hourBox()->activated(9);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back(), 540);

    field->setValue(545);
    EXPECT_EQ(field->hourBox()->currentText(), "09");
    EXPECT_EQ(field->minuteBox()->currentText(), "05");
    EXPECT_TRUE(field->clearButton()->isEnabled());
    Q_EMIT field->minuteBox()->activated(30);
    EXPECT_EQ(reported.back(), 570);
    Q_EMIT field->hourBox()->activated(14);
    EXPECT_EQ(reported.back(), 845);
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(reported.back(), std::nullopt);

    // 24:00 has no entry: it shows as placeholders and a pick replaces it.
    field->setValue(1440);
    EXPECT_EQ(field->hourBox()->currentIndex(), -1);
    EXPECT_EQ(field->hourBox()->placeholderText(), "24");
    EXPECT_EQ(field->minuteBox()->placeholderText(), "00");
    Q_EMIT field->hourBox()->activated(10);
    EXPECT_EQ(reported.back(), 600);

    // Disabled: the value shows, nothing reaches the owner.
    field->setValue(545);
    field->setEnabled(false);
    const auto count = reported.size();
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(reported.size(), count);
    EXPECT_EQ(field->hourBox()->currentText(), "09");
}

// Scrolling a dialog past a time box must not change the time; a focused box takes the wheel.
TEST(TimeFieldTest, TheWheelChangesOnlyAFocusedBox) {
    ControlWindow w;
    std::vector<std::optional<int>> reported;
    auto* field = w.add(new TimeField(630, [&](std::optional<int> v) { reported.push_back(v); }));
    auto* other = w.add(new QLineEdit);
    w.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    other->setFocus();
    auto wheel = [](QWidget* box) {
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &event);
    };
    for (QComboBox* box : {field->hourBox(), field->minuteBox()}) {
        wheel(box);
        EXPECT_FALSE(box->hasFocus()) << box->objectName().toStdString();
    }
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(field->hourBox()->currentText(), "10");
    EXPECT_EQ(field->minuteBox()->currentText(), "30");

    field->minuteBox()->setFocus();
    wheel(field->minuteBox());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back(), 631);
}

TEST(EstUnitPickerTest, KeysLabelsAndTaps) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        ControlWindow w(*l10n);
        std::vector<EstUnit> taps;
        auto* picker = w.add(new EstUnitPicker("quick-todo", EstUnit::hour, [&](EstUnit u) { taps.push_back(u); }));
        w.show();
        QStringList labels;
        for (const char* name : {"minute", "hour", "day", "week", "month"}) {
            auto* chip = child<EstUnitChip>(picker, QStringLiteral("quick-todo-est-unit-") + name);
            ASSERT_TRUE(chip);
            labels << chip->text();
        }
        EXPECT_EQ(labels.join(' '), l10n->isEnglish() ? "min hr day wk mo" : "分钟 小时 日 周 月");
        EXPECT_TRUE(picker->chip(EstUnit::hour)->isSelected());
        QTest::mouseClick(picker->chip(EstUnit::day), Qt::LeftButton);
        QTest::mouseClick(picker->chip(EstUnit::hour), Qt::LeftButton);
        EXPECT_EQ(taps, (std::vector<EstUnit>{EstUnit::day, EstUnit::hour}));
        // The selection shown is the owner's, not the tap's.
        EXPECT_FALSE(picker->chip(EstUnit::day)->isSelected());
        picker->setEnabled(false);
        QTest::mouseClick(picker->chip(EstUnit::week), Qt::LeftButton);
        EXPECT_EQ(taps.size(), 2u);
    }
    EXPECT_EQ(estUnitText(EstUnit::week), "EstUnit.week");
}

TEST(SlotRangeDialogTest, OpensOnQuarterHoursWithinTheWindow) {
    struct Case {
        int start;
        std::optional<int> end;
        DayWindow window;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {607, std::nullopt, DayWindow(), {600, 630}},
        {600, std::nullopt, DayWindow(), {600, 615}},
        {300, std::nullopt, DayWindow(), {360, 375}},
        {300, std::nullopt, DayWindow::fromHours(4, 24), {300, 315}},
        {607, 650, DayWindow(), {600, 660}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        RangeFixture f(c.start, c.end, true, c.window);
        EXPECT_EQ(f.range(), c.expected);
    }
    RangeFixture f(600);
    EXPECT_EQ(child<QToolButton>(f.dialog, "slot-range-start-hour")->text(), "10");
    EXPECT_EQ(text(f.dialog, "slot-range-total"), "共 15 分钟");
}

TEST(SlotRangeDialogTest, StepsKeepTheEndAfterTheStart) {
    RangeFixture f(600);
    click(f.dialog, "slot-range-end-minus");
    EXPECT_EQ(f.range(), std::make_pair(600, 615));

    // An hour below the window gives the window's start.
    pickFromMenu(child<QToolButton>(f.dialog, "slot-range-start-hour"), 3);
    EXPECT_EQ(f.range(), std::make_pair(360, 615));
    pickFromMenu(child<QToolButton>(f.dialog, "slot-range-start-hour"), 11);
    EXPECT_EQ(f.range(), std::make_pair(660, 675));
    pickFromMenu(child<QToolButton>(f.dialog, "slot-range-end-minute"), 45);
    EXPECT_EQ(f.range(), std::make_pair(660, 705));

    f.dialog->setStart(1425);
    EXPECT_EQ(f.range(), std::make_pair(1425, 1440));
    click(f.dialog, "slot-range-start-plus");
    EXPECT_EQ(f.range(), std::make_pair(1440, 1440));
    EXPECT_EQ(text(f.dialog, "slot-range-total"), "共 0 分钟");
    EXPECT_EQ(child<QToolButton>(f.dialog, "slot-range-end-hour")->text(), "24");
    EXPECT_EQ(child<QToolButton>(f.dialog, "slot-range-end-minute")->text(), "00");
    pickFromMenu(child<QToolButton>(f.dialog, "slot-range-end-minute"), 30);
    EXPECT_EQ(f.range(), std::make_pair(1440, 1440));
    click(f.dialog, "slot-range-end-minus");
    EXPECT_EQ(f.range(), std::make_pair(1440, 1440));

    // Nothing to confirm: the button is off and Enter is ignored.
    EXPECT_FALSE(child(f.dialog, "slot-range-confirm")->isEnabled());
    f.key(child(f.dialog, "slot-range-start-hour"), Qt::Key_Return);
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_EQ(f.dialog->result(), 0);
}

TEST(SlotRangeDialogTest, EnterConfirmsEscapeAndOutsideCancel) {
    {
        RangeFixture f(600);
        auto* hour = child<QToolButton>(f.dialog, "slot-range-start-hour");
        hour->setFocus();
        f.key(hour, Qt::Key_Enter);
        EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
        EXPECT_EQ(f.dialog->range(), (SlotRange{600, 615, false, false}));
    }
    {
        RangeFixture f(600);
        child<QCheckBox>(f.dialog, "reminder-pc-checkbox")->click();
        f.key(f.dialog, Qt::Key_Return);
        EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(f.dialog->range().notifyPc);
    }
    {
        RangeFixture f(600, std::nullopt, false);
        EXPECT_FALSE(f.dialog->findChild<ReminderCheckboxes*>());
        f.key(f.dialog, Qt::Key_Escape);
        EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(f.dialog->range().notifyPc || f.dialog->range().notifyMobile);
    }
    {
        RangeFixture f(600);
        QTest::mouseClick(f.dialog, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
    }
}

namespace {

PlanItemData planItem(const std::string& date, std::optional<std::int64_t> start, std::optional<std::int64_t> end,
                      const std::string& note = "") {
    PlanItemData row{};
    row.id = "p1";
    row.date = date;
    row.title = "Read";
    row.detail = "";
    row.resultNote = note;
    row.plannedStart = start;
    row.plannedEnd = end;
    return row;
}

struct DetailFixture {
    TodayFixture today{localMillis(2025, 3, 5, 10, 0)};
    ControlWindow w;
    PlanItemDetailDialog* dialog;

    explicit DetailFixture(const PlanItemData& item, std::optional<ReminderSelection> reminder = std::nullopt,
                           const AppLocalizations& l10n = AppLocalizations::zh(), DayWindow window = DayWindow())
        : w(l10n, false, {900, 900}) {
        w.show();
        dialog = new PlanItemDetailDialog(today.container, w.body, item, "2025-03-05", 540, 570, reminder, window);
        dialog->open();
        settle();
    }
    ~DetailFixture() { delete dialog; }
    QString note() const { return child<QPlainTextEdit>(dialog, "plan-detail-note")->toPlainText(); }
    void setNote(const QString& t) { child<QPlainTextEdit>(dialog, "plan-detail-note")->setPlainText(t); }
    void tapChip(const QString& group, const QString& word) {
        auto* row = child<ChipRow>(dialog, group);
        ASSERT_TRUE(row && row->chip(word));
        QTest::mouseClick(row->chip(word), Qt::LeftButton);
    }
    QSet<QString> selected(const QString& group) { return child<ChipRow>(dialog, group)->selected(); }
    PlanItemDetailResult save() {
        click(dialog, "plan-detail-save");
        EXPECT_TRUE(dialog->result());
        return dialog->result().value_or(PlanItemDetailResult{});
    }
};

} // namespace

TEST(PlanItemDetailDialogTest, OpensOnTheQuarterHourGrid) {
    struct Case {
        std::optional<std::int64_t> start, end;
        const char* from;
        const char* to;
        const char* total;
    };
    const Case cases[] = {
        {547, 592, "09:00", "10:00", "共 60 分钟"},
        {542, 545, "09:00", "09:15", "共 15 分钟"},
        {300, 330, "06:00", "06:15", "共 15 分钟"},
        {610, 620, "10:00", "10:30", "共 30 分钟"},
        {std::nullopt, std::nullopt, "09:00", "09:30", "共 30 分钟"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        DetailFixture f(planItem("2025-03-05", c.start, c.end));
        EXPECT_EQ(text(f.dialog, "plan-detail-start"), c.from);
        EXPECT_EQ(text(f.dialog, "plan-detail-end"), c.to);
        EXPECT_EQ(text(f.dialog, "plan-detail-duration"), c.total);
    }
    DetailFixture en(planItem("2025-03-05", 610, 620), std::nullopt, AppLocalizations::en());
    EXPECT_EQ(text(en.dialog, "plan-detail-duration"), "30 min total");

    // An earlier day window lets the steppers go below 06:00, but not below its own start.
    DetailFixture early(planItem("2025-03-05", 300, 330), std::nullopt, AppLocalizations::zh(),
                        DayWindow::fromHours(4, 24));
    EXPECT_EQ(text(early.dialog, "plan-detail-start"), "05:00");
    EXPECT_EQ(text(early.dialog, "plan-detail-end"), "05:30");
    for (int i = 0; i < 6; ++i) click(early.dialog, "plan-detail-start-minus");
    EXPECT_EQ(early.dialog->start(), 240);
}

TEST(PlanItemDetailDialogTest, SteppersAndTheTimeField) {
    DetailFixture f(planItem("2025-03-05", 600, 615), ReminderSelection{.pc = true});
    click(f.dialog, "plan-detail-end-minus");
    EXPECT_EQ(f.dialog->end(), 615);
    f.dialog->startPicked(1425);
    click(f.dialog, "plan-detail-start-plus");
    EXPECT_EQ(f.dialog->start(), 1440);
    EXPECT_EQ(f.dialog->end(), 1440);
    click(f.dialog, "plan-detail-end-plus");
    EXPECT_EQ(f.dialog->end(), 1440);
    EXPECT_FALSE(child(f.dialog, "plan-detail-save")->isEnabled());

    // Clearing the time: rows gone, boxes off, no start and both flags false on Save.
    click(f.dialog, "time-field-clear");
    EXPECT_FALSE(child(f.dialog, "plan-detail-start")->isVisibleTo(f.dialog));
    EXPECT_FALSE(child(f.dialog, "plan-detail-duration")->isVisibleTo(f.dialog));
    EXPECT_FALSE(f.dialog->findChild<ReminderCheckboxes*>()->boxesEnabled());
    const auto r = f.save();
    EXPECT_EQ(r.plannedStart, std::nullopt);
    EXPECT_EQ(r.plannedEnd, 1440);
    EXPECT_FALSE(r.notifyPc || r.notifyMobile);
    EXPECT_EQ(r.title, "Read");
}

TEST(PlanItemDetailDialogTest, FutureDayLocksTheNote) {
    DetailFixture f(planItem("2025-03-06", 600, 630, "[结论]受阻"));
    EXPECT_FALSE(child(f.dialog, "plan-detail-note")->isEnabled());
    EXPECT_TRUE(child(f.dialog, "plan-detail-note-locked")->isVisibleTo(f.dialog));
    EXPECT_FALSE(child(f.dialog, "plan-detail-chip-outcome")->isVisibleTo(f.dialog));
    EXPECT_FALSE(child(f.dialog, "plan-detail-template")->isEnabled());
    f.setNote("changed");
    EXPECT_EQ(f.save().resultNote, "[结论]受阻");

    DetailFixture past(planItem("2025-03-05", 600, 630));
    EXPECT_TRUE(child(past.dialog, "plan-detail-note")->isEnabled());
    EXPECT_FALSE(child(past.dialog, "plan-detail-note-locked")->isVisibleTo(past.dialog));
    EXPECT_TRUE(child(past.dialog, "plan-detail-chip-outcome")->isVisibleTo(past.dialog));
}

TEST(PlanItemDetailDialogTest, ChipGroupsEditWholeWords) {
    DetailFixture f(planItem("2025-03-05", 600, 630, "按时完成 被打断"));
    EXPECT_EQ(f.selected("plan-detail-chip-outcome"), QSet<QString>{"按时完成"});
    EXPECT_EQ(f.selected("plan-detail-chip-reason"), QSet<QString>{"被打断"});
    f.tapChip("plan-detail-chip-outcome", "受阻");
    EXPECT_EQ(f.note(), "被打断 受阻");
    f.tapChip("plan-detail-chip-reason", "被打断");
    EXPECT_EQ(f.note(), "受阻");

    f.setNote("xx按时完成yy");
    EXPECT_TRUE(f.selected("plan-detail-chip-outcome").isEmpty());
    f.tapChip("plan-detail-chip-outcome", "按时完成");
    EXPECT_EQ(f.note(), "xx按时完成yy 按时完成");
    f.tapChip("plan-detail-chip-outcome", "按时完成");
    EXPECT_EQ(f.note(), "xx按时完成yy");

    // An ideographic space separates words as well.
    EXPECT_EQ(noteTokens(QStringLiteral("受阻\u3000其他")), (QSet<QString>{"受阻", "其他"}));
    EXPECT_EQ(removeNoteLabel(QStringLiteral("a.b a+b"), "a+b"), "a.b");
    EXPECT_EQ(appendNoteLabel("  ", "受阻"), "受阻");
}

TEST(PlanItemDetailDialogTest, TemplateAndDeleteGoThroughTheSeam) {
    DetailFixture f(planItem("2025-03-05", 600, 630, "old"));
    f.today.dialogs->slotFills.push_back(std::nullopt);
    click(f.dialog, "plan-detail-template");
    EXPECT_EQ(f.note(), "old");
    EXPECT_TRUE(child(f.dialog, "plan-detail-chip-outcome")->isVisibleTo(f.dialog));
    f.today.dialogs->slotFills.push_back(SlotFillEdit{"[结论]受阻"});
    click(f.dialog, "plan-detail-template");
    EXPECT_EQ(f.note(), "[结论]受阻");

    f.today.dialogs->confirms.push_back(false);
    click(f.dialog, "plan-detail-delete");
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_FALSE(f.dialog->result());
    ASSERT_EQ(f.today.dialogs->confirmRequests.size(), 1u);
    EXPECT_EQ(f.today.dialogs->confirmRequests[0].message, "确认删除「Read」？删除后它不再出现在清单里。");
    f.today.dialogs->confirms.push_back(true);
    click(f.dialog, "plan-detail-delete");
    ASSERT_TRUE(f.dialog->result());
    EXPECT_TRUE(f.dialog->result()->deleteRequested);
    EXPECT_EQ(f.dialog->result()->title, std::nullopt);
}

namespace {

struct ComposerFixture {
    ControlWindow w;
    std::vector<std::pair<QString, bool>> submitted;
    int cancelled = 0;
    OutcomeComposer* composer;

    explicit ComposerFixture(const QString& text) {
        composer = w.add(new OutcomeComposer(text, [this](const QString& t, bool done) { submitted.emplace_back(t, done); },
                                             [this] { ++cancelled; }, w.body));
        w.show();
    }
    QSet<QString> selected(const char* row) { return child<ChipRow>(composer, row)->selected(); }
    QLineEdit* free() { return child<QLineEdit>(composer, "outcome-composer-free"); }
};

} // namespace

TEST(OutcomeComposerTest, ChipsAndFreeFieldMakeTheNote) {
    ComposerFixture f("[结论]受阻 | [下一步]明天继续");
    EXPECT_TRUE(f.composer->structuredMode());
    EXPECT_EQ(f.selected("outcome-composer-outcome"), QSet<QString>{"受阻"});
    EXPECT_EQ(f.selected("outcome-composer-next-step"), QSet<QString>{"明天继续"});
    EXPECT_EQ(f.free()->text(), "明天继续");
    QTest::mouseClick(child<ChipRow>(f.composer, "outcome-composer-reason")->chip("时间不够"), Qt::LeftButton);
    click(f.composer, "outcome-composer-done");
    click(f.composer, "outcome-composer-save-progress");
    ASSERT_EQ(f.submitted.size(), 2u);
    EXPECT_EQ(f.submitted[0].first, "[结论]受阻 | [原因]时间不够 | [下一步]明天继续");
    EXPECT_EQ(f.submitted[1].first, f.submitted[0].first);

    // Marks cannot be typed; more than 40 code points cannot be submitted.
    f.free()->clear();
    f.free()->setFocus();
    QTest::keyClicks(f.free(), "a[b|]");
    EXPECT_EQ(f.free()->text(), "ab");
    f.free()->setText(QString(20, QChar('e')) + QString(QStringLiteral("e\u0301")).repeated(10) + QString(1, 'x'));
    EXPECT_GT(f.free()->text().size(), 40);
    EXPECT_FALSE(f.composer->canSubmit());
    EXPECT_FALSE(child(f.composer, "outcome-composer-done")->isEnabled());
    EXPECT_FALSE(child(f.composer, "outcome-composer-save-progress")->isEnabled());
}

TEST(OutcomeComposerTest, RawNotesRestructureToEmpty) {
    ComposerFixture f("[原因]x | [结论]y");
    EXPECT_FALSE(f.composer->structuredMode());
    EXPECT_EQ(text(f.composer, "outcome-composer-raw"), "[原因]x | [结论]y");
    click(f.composer, "outcome-composer-restructure");
    EXPECT_TRUE(f.composer->structuredMode());
    click(f.composer, "outcome-composer-done");
    ASSERT_EQ(f.submitted.size(), 1u);
    EXPECT_EQ(f.submitted[0].first, "");
    click(f.composer, "outcome-composer-cancel");
    EXPECT_EQ(f.cancelled, 1);

    EXPECT_EQ(OutcomeComposer::displayLabel(AppLocalizations::en(), "受阻"), "Blocked");
    EXPECT_EQ(OutcomeComposer::displayLabel(AppLocalizations::zh(), "受阻"), "受阻");
    EXPECT_EQ(OutcomeComposer::displayLabel(AppLocalizations::en(), "别的"), "别的");
    EXPECT_EQ(outcomeWords().size() + reasonWords().size() + nextStepWords().size(), 21);
}

// The three kinds of choice carry their own drawn icons in the theme's ink2, whatever the platform's icon theme.
TEST(SlotContextMenuTest, ChoicesShowTheirIconsInTheThemesInk) {
    for (bool dark : {false, true}) {
        ControlWindow w(AppLocalizations::en(), dark);
        w.show();
        HabitData habit{};
        habit.id = "h1";
        habit.name = "Run";
        SlotContextMenu menu(w.body, {habit}, {}, 600, {Todo{.id = "t1", .title = "Report"}});
        menu.open();
        settle();
        const QColor ink2 = ThemeTokens::of(w.body).ink2;
        std::vector<QImage> pictures;
        for (const char* key : {"slot-menu-manual", "slot-menu-todo-t1", "slot-menu-habit-h1"}) {
            auto* b = menu.findChild<QToolButton*>(key);
            ASSERT_NE(b, nullptr) << key;
            const QImage img = b->icon().pixmap(QSize(15, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
            int inked = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (c.alpha() > 200 && std::abs(c.red() - ink2.red()) < 8 && std::abs(c.green() - ink2.green()) < 8 &&
                        std::abs(c.blue() - ink2.blue()) < 8)
                        ++inked;
                }
            EXPECT_GT(inked, 10) << key << (dark ? " dark" : " light");
            pictures.push_back(img);
        }
        EXPECT_NE(pictures[0], pictures[1]);
        EXPECT_NE(pictures[1], pictures[2]);
        EXPECT_NE(pictures[0], pictures[2]);
    }
}

TEST(SlotContextMenuTest, OffersWhatIsNotSlottedOnTheDate) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        ControlWindow w(*l10n);
        w.show();
        Todo a{.id = "t1", .title = "Report"};
        Todo b{.id = "t2", .title = "Mail"};
        HabitData habit{};
        habit.id = "h1";
        habit.name = "Run";
        SlotContextMenu menu(w.body, {habit}, {"t1"}, 600, {a, b});
        menu.open();
        settle();
        EXPECT_FALSE(menu.findChild<QWidget*>("slot-menu-todo-t1"));
        EXPECT_TRUE(menu.findChild<QWidget*>("slot-menu-todo-t2"));
        EXPECT_TRUE(menu.findChild<QWidget*>("slot-menu-habit-h1"));
        EXPECT_EQ(text(&menu, "slot-menu-title"), l10n->isEnglish() ? "Slot at 10:00" : "10:00 这一格");
        click(&menu, "slot-menu-todo-t2");
        ASSERT_TRUE(menu.choice());
        EXPECT_EQ(*menu.choice(), SlotMenuChoice(SlotMenuTodo{b}));

        SlotContextMenu empty(w.body, {}, {"t1"}, 600, {a});
        empty.open();
        settle();
        EXPECT_EQ(text(&empty, "slot-menu-no-todos"),
                  l10n->isEnglish() ? "No to-dos available to slot" : "待办池里没有可入格的条目");
        EXPECT_EQ(text(&empty, "slot-menu-no-habits"),
                  l10n->isEnglish() ? "No habits scheduled for this day" : "这天没有排程内的习惯");
        click(&empty, "slot-menu-manual");
        EXPECT_EQ(empty.choice(), std::optional<SlotMenuChoice>(SlotMenuManual{}));
    }
}

TEST(TodoPlanDialogTest, DateStartAndHeldReminders) {
    TodayFixture today(localMillis(2025, 3, 5, 10, 0));
    ControlWindow w;
    w.show();
    for (const char* initial : {"2025-3-1", ""}) {
        TodoPlanDialog d(today.container, w.body, initial, {}, "Report", "2025-03-05");
        EXPECT_EQ(d.date(), "2025-03-05") << initial;
    }
    TodoPlanDialog d(today.container, w.body, "2025-03-09", {.pc = true}, "Report", "2025-03-05");
    d.open();
    settle();
    auto* pc = child<QCheckBox>(&d, "todo-plan-notify-pc");
    EXPECT_FALSE(pc->isEnabled());
    EXPECT_FALSE(pc->isChecked());
    EXPECT_TRUE(child(&d, "todo-plan-notify-disabled-hint")->isVisibleTo(&d));
    Q_EMIT child<QComboBox>(&d, "time-field-hour")->activated(9);
    EXPECT_EQ(d.start(), 540);
    EXPECT_TRUE(pc->isChecked());
    EXPECT_FALSE(child(&d, "todo-plan-notify-disabled-hint")->isVisibleTo(&d));
    child<QCheckBox>(&d, "todo-plan-notify-mobile")->click();
    click(&d, "time-field-clear");
    EXPECT_EQ(d.result(), (TodoPlanResult{"2025-03-09", std::nullopt, false, false}));

    today.dialogs->dates.push_back(QDate(2100, 1, 1));
    QTest::mouseClick(child(&d, "todo-plan-date"), Qt::LeftButton);
    EXPECT_EQ(d.date(), "2100-01-01");
    today.dialogs->dates.push_back(std::nullopt);
    QTest::mouseClick(child(&d, "todo-plan-date"), Qt::LeftButton);
    EXPECT_EQ(d.date(), "2100-01-01");
}

TEST(OutcomeComposerTest, FreeFieldHoldsFortyCharactersAsSeen) {
    ComposerFixture f("");
    f.free()->setFocus();
    QTest::keyClicks(f.free(), QString(45, QChar('a')));
    EXPECT_EQ(f.free()->text(), QString(40, QChar('a')));
    EXPECT_TRUE(f.composer->canSubmit());
}

TEST(SlotFillDialogTest, BothSubmitButtonsCloseWithTheNoteAndEscapeWithNone) {
    ControlWindow w;
    w.show();
    for (const char* button : {"outcome-composer-done", "outcome-composer-save-progress"}) {
        SlotFillDialog d(w.body, "[结论]受阻", "Read");
        d.open();
        settle();
        EXPECT_EQ(text(&d, "slot-fill-item-title"), "Read");
        click(&d, button);
        EXPECT_EQ(d.result(), std::optional<SlotFillEdit>(SlotFillEdit{"[结论]受阻"})) << button;
    }
    SlotFillDialog d(w.body, "[结论]受阻", "Read");
    d.open();
    settle();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.QDialog::result(), QDialog::Rejected);
    EXPECT_FALSE(d.result());
}
