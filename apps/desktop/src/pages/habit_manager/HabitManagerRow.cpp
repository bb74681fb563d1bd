/*
 * Shows one habit with its name, frequency and progress, and swaps the name or the frequency for
 * an editor in place. The methods change the habit, the edit flags or the draft unit and then call
 * sync(), which carries that state onto the widgets. The row stores nothing itself: it hands edits
 * to its callbacks, and an edit closes after a commit only when the callback reports success.
 * While the name is edited the row filters the whole application's events, so that a press
 * elsewhere in the window commits it; each way out of that edit has to remove the filter again.
 */
#include "apps/desktop/src/pages/habit_manager/HabitManagerRow.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/habit_manager/HabitFrequencyChoices.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/ChipRow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zp {

namespace {

QString idOf(const HabitData& h) { return QString::fromStdString(h.id); }

// The role is a parameter because buttons draw their text with ButtonText and labels with
// WindowText.
void setColor(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

QPushButton* flatButton(const QString& key, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// After the next frame, when the field is still there and shown.
void focusSoon(QWidget* field) {
    QPointer<QWidget> target(field);
    // The field is also the timer's context, so the call is dropped when the field is destroyed.
    // The visibility test covers an edit that was closed in the meantime.
    QTimer::singleShot(0, field, [target] {
        if (target && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
    });
}

// An outlined bin, drawn so that no icon font is needed.
QIcon deleteIcon(const QColor& color) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(7, 9), QPointF(25, 9));
    p.drawLine(QPointF(13, 9), QPointF(13, 5.5));
    p.drawLine(QPointF(13, 5.5), QPointF(19, 5.5));
    p.drawLine(QPointF(19, 5.5), QPointF(19, 9));
    p.drawRoundedRect(QRectF(9.5, 9, 13, 18), 2, 2);
    p.drawLine(QPointF(14, 13), QPointF(14, 23));
    p.drawLine(QPointF(18, 13), QPointF(18, 23));
    // The painter has to let go of the pixmap before it is copied into the icon.
    p.end();
    // 32 pixels at a ratio of 2 make 16 logical ones, the icon size the delete button asks for.
    // Set after the drawing, because a painter on a pixmap with ratio 2 would scale the
    // coordinates above.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

} // namespace

HabitManagerRow::HabitManagerRow(ProviderContainer& container, const HabitData& habit, const std::string& today,
                                 Callbacks callbacks, QWidget* parent)
    : QWidget(parent), container_(container), habit_(habit), today_(today), callbacks_(std::move(callbacks)) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    const QString id = idOf(habit);
    setObjectName(QStringLiteral("habit-manager-row-") + id);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* cells = new QVBoxLayout;
    cells->setSpacing(2);
    // Made without text: sync() fills in the name and the frequency, at the end of the constructor
    // and after each change.
    nameButton_ = flatButton(QStringLiteral("habit-manager-name-") + id, {}, this);
    nameButton_->setFont(fontOf(sansFamilies(), 14));
    nameButton_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"));
    setColor(nameButton_, QPalette::ButtonText, t.ink);
    connect(nameButton_, &QPushButton::clicked, this, [this] { startNameEdit(); });
    freqButton_ = flatButton(QStringLiteral("habit-manager-freq-") + id, {}, this);
    freqButton_->setFont(fontOf(monoFamilies(), 10.5));
    freqButton_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"));
    setColor(freqButton_, QPalette::ButtonText, t.meta);
    connect(freqButton_, &QPushButton::clicked, this, [this] { startFreqEdit(); });

    cells->addWidget(nameButton_);
    cells->addWidget(freqButton_);
    cells_ = cells;
    row->addLayout(cells, 1);
    row->addSpacing(10);
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("habit-manager-progress-") + id);
    progress_->setFont(fontOf(monoFamilies(), 11));
    row->addWidget(progress_);
    row->addSpacing(6);
    checkin_ = flatButton(QStringLiteral("habit-manager-checkin-") + id, l.habitCheckin(), this);
    // False adds a check-in; the undo button below passes true to take one back.
    connect(checkin_, &QPushButton::clicked, this, [this] { callbacks_.onCheckin(false); });
    undo_ = flatButton(QStringLiteral("habit-manager-checkin-undo-") + id, l.habitUndo(), this);
    connect(undo_, &QPushButton::clicked, this, [this] { callbacks_.onCheckin(true); });
    delete_ = new QToolButton(this);
    delete_->setObjectName(QStringLiteral("habit-manager-delete-") + id);
    delete_->setIcon(deleteIcon(t.ink2));
    delete_->setIconSize(QSize(16, 16));
    delete_->setToolTip(l.habitDelete());
    delete_->setAutoRaise(true);
    setColor(delete_, QPalette::ButtonText, t.ink2);
    connect(delete_, &QToolButton::clicked, this, [this] { callbacks_.onDelete(); });
    row->addWidget(checkin_);
    row->addWidget(undo_);
    row->addWidget(delete_);
    followProgress();
    sync();
}

// The editors are made when a row first opens one: a list shows many rows and edits few.
QLineEdit* HabitManagerRow::nameEdit() {
    if (nameEdit_) return nameEdit_;
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("habit-manager-name-edit-") + idOf(habit_));
    // For Escape and Enter, which eventFilter() handles before the field sees them.
    nameEdit_->installEventFilter(this);
    nameEdit_->hide();
    // Placed right after the name button, so the field appears where the name was once sync()
    // hides the button.
    cells_->insertWidget(cells_->indexOf(nameButton_) + 1, nameEdit_);
    return nameEdit_;
}

void HabitManagerRow::makeFreqEditor() {
    if (freqEditor_) return;
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const QString id = idOf(habit_);
    freqEditor_ = new QWidget(this);
    auto* fe = new QVBoxLayout(freqEditor_);
    fe->setContentsMargins(0, 0, 0, 0);
    fe->setSpacing(4);
    // The choices are no unit, day, week and month. The absent unit has a code of its own, so it
    // can be picked like the others, and unitOf() turns the code back.
    std::vector<ChipOption> options;
    for (auto unit : {std::optional<HabitFrequencyUnit>(), std::optional(HabitFrequencyUnit::day),
                      std::optional(HabitFrequencyUnit::week), std::optional(HabitFrequencyUnit::month)})
        options.push_back({habit_frequency::codeOf(unit), habit_frequency::unitLabel(l, unit)});
    units_ = new ChipRow(options, {}, false,
                         [this](const QSet<QString>& picked) {
                             if (!picked.isEmpty()) chooseUnit(habit_frequency::unitOf(*picked.begin()));
                         },
                         freqEditor_);
    units_->setObjectName(QStringLiteral("habit-manager-freq-edit-") + id);
    for (const auto& o : options)
        units_->chip(o.value)->setObjectName(QStringLiteral("habit-manager-freq-unit-") + o.value + "-" + id);
    fe->addWidget(units_);
    auto* timesRow = new QHBoxLayout;
    timesEdit_ = new QLineEdit(freqEditor_);
    timesEdit_->setObjectName(QStringLiteral("habit-manager-freq-times-") + id);
    timesEdit_->setFixedWidth(120);
    timesEdit_->setFont(fontOf(sansFamilies(), 12));
    // Only a hint for input methods and on-screen keyboards; other text can still be typed, and
    // commitFrequency() has it parsed.
    timesEdit_->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(timesEdit_, &QLineEdit::returnPressed, this, [this] { commitFrequency(); });
    freqSave_ = flatButton(QStringLiteral("habit-manager-freq-save-") + id, l.habitSave(), freqEditor_);
    connect(freqSave_, &QPushButton::clicked, this, [this] { commitFrequency(); });
    timesRow->addWidget(timesEdit_);
    timesRow->addSpacing(6);
    timesRow->addWidget(freqSave_);
    timesRow->addStretch();
    fe->addLayout(timesRow);
    freqError_ = new QLabel(freqEditor_);
    freqError_->setObjectName(QStringLiteral("habit-manager-freq-error-") + id);
    freqError_->setFont(fontOf(sansFamilies(), 11));
    setColor(freqError_, QPalette::WindowText, t.accentInk);
    fe->addWidget(freqError_);
    freqEditor_->hide();
    cells_->insertWidget(cells_->indexOf(freqButton_) + 1, freqEditor_);
}

// Listens to the progress of the current habit_ and today_, so it has to run again whenever the
// query made from them changes. On the first call the connection is still empty, and disconnecting
// it does nothing.
void HabitManagerRow::followProgress() {
    QObject::disconnect(progressConnection_);
    const auto& provider = habitProgressProvider(HabitProgressQuery::of(habit_, today_));
    progressConnection_ = container_.listen(provider, this, [this] { sync(); });
}

void HabitManagerRow::setHabit(const HabitData& habit) {
    // Compared before habit_ is overwritten, as both queries are needed. An equal query keeps its
    // listener.
    const bool keyChanged = HabitProgressQuery::of(habit, today_) != HabitProgressQuery::of(habit_, today_);
    habit_ = habit;
    if (keyChanged) followProgress();
    // sync() leaves the typed text and the draft unit alone, so an edit in progress outlives a new
    // habit value.
    sync();
}

void HabitManagerRow::sync() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const auto value = container_.read(habitProgressProvider(HabitProgressQuery::of(habit_, today_)));
    // Without data the count is 0, so the row looks like one with no check-in: no strike-through
    // and no undo button.
    count_ = 0;
    if (value.hasData()) {
        count_ = value.value().count;
        progress_->setText(habitProgressLabel(l, value.value()));
    } else {
        progress_->clear();
    }
    setColor(progress_, QPalette::WindowText, count_ > 0 ? t.accentLine : t.meta);
    QFont nameFont = nameButton_->font();
    nameFont.setStrikeOut(count_ > 0);
    nameButton_->setFont(nameFont);
    nameButton_->setText(QString::fromStdString(habit_.name));
    freqButton_->setText(habit_frequency::frequencyLabel(l, habit_.frequencyUnit, habit_.frequencyTimes));
    undo_->setVisible(count_ > 0);
    // The button and its field take turns. The field is null until the first edit, hence the test.
    nameButton_->setVisible(!editingName_);
    if (nameEdit_) nameEdit_->setVisible(editingName_);
    freqButton_->setVisible(!editingFrequency_);
    // The rest concerns the frequency editor, whose widgets do not exist before makeFreqEditor().
    if (!freqEditor_) return;
    freqEditor_->setVisible(editingFrequency_);
    units_->setSelected({habit_frequency::codeOf(editUnit_)});
    // No unit needs no number, so the field goes away; the save button stays, since saving is how
    // a frequency is cleared.
    timesEdit_->setVisible(editUnit_.has_value());
    if (editUnit_) timesEdit_->setPlaceholderText(habit_frequency::timesFieldLabel(l, *editUnit_));
    freqError_->setText(frequencyError_);
    freqError_->setVisible(!frequencyError_.isEmpty());
}

// The field is made first, because sync() and the filter rely on nameEdit_ while editingName_ is
// set. An open frequency edit is closed, so one editor shows at a time. The focus comes last, as a
// hidden field could not take it.
void HabitManagerRow::startNameEdit() {
    nameEdit()->setText(QString::fromStdString(habit_.name));
    editingName_ = true;
    editingFrequency_ = false;
    qApp->installEventFilter(this);
    sync();
    focusSoon(nameEdit_);
}

void HabitManagerRow::commitName() {
    // An edit that is already closed is left alone, so a second commit does no harm.
    if (!editingName_) return;
    const QString text = nameEdit_->text().trimmed();
    // A blank name counts as giving up: the old name stays, and the callback is not asked to store
    // an empty one.
    if (text.isEmpty()) {
        cancelNameEdit();
        return;
    }
    // The callback can refresh the page or let it be destroyed, so the row is tested before its
    // members are used. On failure the edit and its filter stay, and the typed text can be tried
    // again.
    QPointer<HabitManagerRow> self(this);
    const bool ok = callbacks_.onRename(text);
    if (!self || !ok) return;
    editingName_ = false;
    qApp->removeEventFilter(this);
    sync();
}

void HabitManagerRow::cancelNameEdit() {
    if (!editingName_) return;
    // Puts the stored name back into the field, so the discarded text does not linger there.
    nameEdit_->setText(QString::fromStdString(habit_.name));
    editingName_ = false;
    qApp->removeEventFilter(this);
    sync();
}

void HabitManagerRow::startFreqEdit() {
    makeFreqEditor();
    // The habit holds its unit as a code text; without one the draft starts with no unit.
    editUnit_ = fromCode<HabitFrequencyUnit>(habit_.frequencyUnit ? std::optional<std::string_view>(*habit_.frequencyUnit)
                                                                  : std::nullopt);
    timesEdit_->setText(habit_.frequencyTimes ? QString::number(*habit_.frequencyTimes) : QString());
    editingFrequency_ = true;
    // A mouse press on the frequency button has already tried to commit the name through the
    // filter. A name edit still open here, for instance after a failed rename, is closed without
    // saving, and the filter goes with it.
    if (editingName_) {
        editingName_ = false;
        qApp->removeEventFilter(this);
    }
    frequencyError_.clear();
    sync();
    // Without a unit the field is hidden, so there is nothing to focus.
    if (editUnit_) focusSoon(timesEdit_);
}

// Changes only the draft; the habit keeps its frequency until commitFrequency(). The old error
// goes because it was worded for the former unit. A typed number survives a switch from day to
// week and is judged against the new unit on saving.
void HabitManagerRow::chooseUnit(std::optional<HabitFrequencyUnit> unit) {
    makeFreqEditor();
    editUnit_ = unit;
    frequencyError_.clear();
    if (!unit) timesEdit_->clear();
    sync();
}

void HabitManagerRow::commitFrequency() {
    if (!freqEditor_) return;
    std::optional<int> times;
    // With no unit, times stays unset and the callback gets two empty values, which the page turns
    // into clearing the frequency.
    if (editUnit_) {
        times = habit_frequency::parseTimes(timesEdit_->text(), *editUnit_);
        // Text that does not parse for this unit leaves the editor open with an error, and the
        // callback is not called.
        if (!times) {
            frequencyError_ = habit_frequency::timesError(L10nScope::of(this), *editUnit_);
            sync();
            return;
        }
    }
    QPointer<HabitManagerRow> self(this);
    const bool ok = callbacks_.onSetFrequency(editUnit_, times);
    if (!self || !ok) return;
    editingFrequency_ = false;
    sync();
}

bool HabitManagerRow::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the key here, so Escape or Enter ends the edit without also acting on
    // the field or on a dialog around the row.
    if (nameEdit_ && watched == nameEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            cancelNameEdit();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitName();
            return true;
        }
    }
    // A press anywhere outside the open name field commits it.
    // The same press reaches the filter again for each parent it propagates to: one commit.
    if (editingName_ && event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        event != lastPress_) {
        auto* w = static_cast<QWidget*>(watched);
        // The field and its children do not count as outside. Neither do other windows, so a press
        // in a popup such as the field's context menu leaves the edit open.
        if (w != nameEdit_ && !nameEdit_->isAncestorOf(w) && w->window() == window()) {
            // Noted before the commit: if the rename fails the edit stays open, and the same press
            // arriving at a parent would otherwise try it again.
            lastPress_ = event;
            commitName();
        }
    }
    // The press is passed on, so a click on another button commits the name and still does its own
    // work.
    return QWidget::eventFilter(watched, event);
}

} // namespace zp
