/*
 * Shows a reminder choice as two checkboxes, with a hint that appears while they are disabled. The
 * owner decides the value: a click only reports the choice it asks for, and the boxes go on
 * showing value_ until setValue brings another. Font sizes and colours are applied to the children
 * directly and are checked again at each paint.
 */
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zp {

namespace {

void setTextLook(QWidget* w, int pixelSize, const QColor& colour) {
    QFont font = w->font();
    font.setPixelSize(pixelSize);
    w->setFont(font);
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    w->setPalette(palette);
}

} // namespace

ReminderCheckboxes::ReminderCheckboxes(ReminderSelection value, ChangeCallback onChanged, bool enabled,
                                       QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)), enabled_(enabled),
      pcBox_(new QCheckBox(this)), mobileBox_(new QCheckBox(this)), hint_(new QLabel(this)) {
    pcBox_->setObjectName(QStringLiteral("reminder-pc-checkbox"));
    mobileBox_->setObjectName(QStringLiteral("reminder-mobile-checkbox"));
    hint_->setObjectName(QStringLiteral("reminder-disabled-hint"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(pcBox_);
    layout->addWidget(mobileBox_);
    layout->addWidget(hint_);

    applyLook();

    // The clicked signal comes from the user's action and not from setChecked, so showing a value
    // never reports a change.
    connect(pcBox_, &QCheckBox::clicked, this, [this](bool checked) { ticked(true, checked); });
    connect(mobileBox_, &QCheckBox::clicked, this, [this](bool checked) { ticked(false, checked); });

    relabel();
    showValue();
}

void ReminderCheckboxes::setValue(const ReminderSelection& value) {
    value_ = value;
    showValue();
}

void ReminderCheckboxes::setBoxesEnabled(bool enabled) {
    enabled_ = enabled;
    showValue();
}

void ReminderCheckboxes::ticked(bool pc, bool checked) {
    // Built from value_ and not from the boxes, because Qt has already flipped the clicked box by
    // now.
    const ReminderSelection next = pc ? value_.copyWith(checked, std::nullopt) : value_.copyWith(std::nullopt, checked);
    // The box keeps showing the value until the owner hands over a new one.
    showValue();
    // The callback runs last, so a value the owner sets in it stays on show.
    if (enabled_ && onChanged_) onChanged_(next);
}

void ReminderCheckboxes::showValue() {
    // Blocked signals keep any listener on the boxes from taking this update for a change.
    const QSignalBlocker blockPc(pcBox_);
    const QSignalBlocker blockMobile(mobileBox_);
    pcBox_->setChecked(value_.pc);
    mobileBox_->setChecked(value_.mobile);
    pcBox_->setEnabled(enabled_);
    mobileBox_->setEnabled(enabled_);
    hint_->setVisible(!enabled_);
}

void ReminderCheckboxes::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    pcBox_->setText(l10n.reminderPcLabel());
    mobileBox_->setText(l10n.reminderMobileLabel());
    hint_->setText(l10n.reminderDisabledHint());
}

void ReminderCheckboxes::applyLook() {
    const ThemeTokens& tokens = ThemeTokens::of(this);
    // Stops when the colours are the ones already applied. paintEvent calls this each time, and
    // setting fonts and palettes again would ask for yet another repaint.
    if (lookInk_ == tokens.ink && lookMeta_ == tokens.meta) return;
    lookInk_ = tokens.ink;
    lookMeta_ = tokens.meta;
    setTextLook(pcBox_, 13, tokens.ink);
    setTextLook(mobileBox_, 13, tokens.ink);
    setTextLook(hint_, 12, tokens.meta);
}

void ReminderCheckboxes::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    // A new theme reaches the boxes as a palette change of their owner.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) applyLook();
    QWidget::changeEvent(event);
}

void ReminderCheckboxes::paintEvent(QPaintEvent*) {
    // A theme that blends in keeps the palette and only moves the colours, frame by frame.
    applyLook();
}

} // namespace zp
