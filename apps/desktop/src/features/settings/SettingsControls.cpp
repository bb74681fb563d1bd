/*
 * Draws and wires the small widgets that settings rows are built from: a painted chip, an hour
 * drop-down, an action button and a row that stacks label, hint and control. The drop-down stores
 * each hour as item data, so reading, finding and reporting an hour work on numbers, not on the
 * shown text. Rows and buttons start without text; the owner has to supply it, and again after a
 * language change.
 */
#include "apps/desktop/src/features/settings/SettingsControls.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zp {

namespace {
// Holds the option key; Qt::UserRole itself is taken by the hour that addItem stores.
constexpr int keyRole = Qt::UserRole + 1;
}

void SettingsChip::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    const bool selected = isSelected();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Half a pixel in on each side, so the 1 px outline falls on whole pixels instead of blurring
    // over two.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(box, selected ? t.ink : t.paper);
    p.setPen(QPen(selected ? t.ink : t.lineStrong, 1));
    p.drawPath(box);
    const AppTheme* theme = AppTheme::of(this);
    // Without a theme, or with a label size of 0 or less, 12.5 is used.
    const double size = theme && theme->text.labelLarge.size > 0 ? theme->text.labelLarge.size : 12.5;
    p.setFont(fontOf(sansFamilies(), size, selected ? QFont::Medium : QFont::Normal));
    p.setPen(selected ? t.paper : (underMouse() ? t.ink : t.meta));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, option().label);
}

QString hourText(int hour) { return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')); }

HourDropdown::HourDropdown(const QString& key, int current, int first, int last, Changed onChanged, QWidget* parent)
    : QComboBox(parent), onChanged_(std::move(onChanged)) {
    setObjectName(key);
    setFont(shellFont(this, ShellFace::mono, 13));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (int h = first; h <= last; ++h) {
        addItem(hourText(h), h);
        setItemData(count() - 1, QStringLiteral("settings-hour-option-%1").arg(h), keyRole);
    }
    setHour(current);
    // activated comes only from a choice by the user, not from setCurrentIndex, so setHour() can't
    // call back into the owner.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant value = itemData(index);
        if (index < 0 || !value.isValid() || !onChanged_) return;
        onChanged_(value.toInt());
    });
}

int HourDropdown::hour() const { return currentData().isValid() ? currentData().toInt() : -1; }

// An hour without an option gives index -1, which clears the choice; hour() then returns -1.
void HourDropdown::setHour(int hour) { setCurrentIndex(indexOfHour(hour)); }

QString HourDropdown::optionKey(int index) const { return itemData(index, keyRole).toString(); }

int HourDropdown::indexOfHour(int hour) const { return findData(hour); }

SettingsActionButton::SettingsActionButton(const QString& key, std::function<void()> action, QWidget* parent)
    : OutlineButton(key, QString(), parent) {
    setEnabled(bool(action));
    if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

SettingRow::SettingRow(const QString& key, QWidget* control, bool hasHint, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);
    label_ = new ShellLabel(QString(), &ThemeTokens::ink, this);
    label_->setFont(shellFont(this, ShellFace::ui, 14, QFont::Medium));
    column->addWidget(label_);
    if (hasHint) {
        hint_ = new ShellLabel(QString(), &ThemeTokens::meta, this);
        hint_->setFont(shellFont(this, ShellFace::ui, 12));
        hint_->setWordWrap(true);
        column->addWidget(hint_);
    }
    // The row takes over the control, whatever parent it was made with.
    control->setParent(this);
    column->addSpacing(2);
    column->addWidget(control, 0, Qt::AlignLeft);
}

void SettingRow::setTexts(const QString& label, const QString& hint) {
    label_->setText(label);
    if (hint_) hint_->setText(hint);
}

} // namespace zp
