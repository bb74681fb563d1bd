/*
 * Shows the duration units as a row of checkable chips and reports taps without changing the
 * selection itself. A tap goes from the chip's clicked signal to onChanged_, and the shown choice
 * moves only when the owner answers with setSelected. Each chip's check state drives a fade that
 * its painting reads for fill and border. Labels come from the string table in scope and are
 * fetched again when the language or the parent changes, while object names use fixed English unit
 * names.
 */
#include "apps/desktop/src/foundation/controls/EstUnitPicker.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/Fade.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace zp {

namespace {

constexpr EstUnit kUnits[] = {EstUnit::minute, EstUnit::hour, EstUnit::day, EstUnit::week, EstUnit::month};

// The lookup is tested with find first because of() requires a surrounding scope. A picker built
// without one starts with the zh texts, and relabel corrects them once it gets a parent inside a
// scope.
const AppLocalizations& tableOf(QWidget* w) {
    return L10nScope::find(w) ? L10nScope::of(w) : AppLocalizations::zh();
}

QString labelOf(const AppLocalizations& l10n, EstUnit unit) {
    switch (unit) {
    case EstUnit::minute: return l10n.estUnitMinute();
    case EstUnit::hour: return l10n.estUnitHour();
    case EstUnit::day: return l10n.estUnitDay();
    case EstUnit::week: return l10n.estUnitWeek();
    case EstUnit::month: break;
    }
    return l10n.estUnitMonth();
}

QFont chipFont() {
    QFont f = fontOf(QStringList{QStringLiteral("Inter"), QStringLiteral("Noto Sans SC"), QStringLiteral("PingFang SC"),
                                 QStringLiteral("Microsoft YaHei"), QStringLiteral("Segoe UI"),
                                 QStringLiteral("system-ui"), QStringLiteral("sans-serif")},
                     12);
    return f;
}

} // namespace

// These names are not translated, so the object names built from them stay the same in every
// language.
QString estUnitName(EstUnit unit) {
    switch (unit) {
    case EstUnit::minute: return QStringLiteral("minute");
    case EstUnit::hour: return QStringLiteral("hour");
    case EstUnit::day: return QStringLiteral("day");
    case EstUnit::week: return QStringLiteral("week");
    case EstUnit::month: break;
    }
    return QStringLiteral("month");
}

QString estUnitText(EstUnit unit) { return QStringLiteral("EstUnit.") + estUnitName(unit); }

EstUnitChip::EstUnitChip(EstUnit unit, QWidget* parent)
    : QAbstractButton(parent), unit_(unit), fill_(new Fade(this, std::chrono::milliseconds(200))) {
    setCheckable(true);
    // Driving the fade from toggled rather than clicked makes it follow setChecked as well, which
    // is how the picker changes the selection.
    connect(this, &QAbstractButton::toggled, fill_, &Fade::setOn);
    setFont(chipFont());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize EstUnitChip::sizeHint() const {
    const QFontMetrics fm(font());
    // With a 24 px label and a font height of 15 this gives 40 by 29: 24 + 16, and 15 * 1.45 =
    // 21.75 cut to 21, plus 8. The 16 and 8 match the insets the text is drawn with.
    return {std::max(36, fm.horizontalAdvance(text()) + 16), std::max(28, int(fm.height() * 1.45) + 8)};
}

void EstUnitChip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

void EstUnitChip::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Fill and border blend along with the fade, but the label colour switches at once with the
    // check state.
    QColor fill = fill_->mix(t.card, t.ink), ink = isChecked() ? t.paper : t.ink2;
    QColor border = fill_->mix(t.lineStrong, t.ink);
    if (!isEnabled()) {
        fill = t.sunken;
        ink = t.faint;
        border = t.lineStrong;
    }
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(box, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(box);
    p.setPen(ink);
    p.drawText(rect().adjusted(8, 4, -8, -4), Qt::AlignCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(t.accentLine, 2));
        p.drawPath(box);
    }
}

EstUnitPicker::EstUnitPicker(const QString& keyPrefix, EstUnit selected, Changed onChanged, QWidget* parent)
    : QWidget(parent), selected_(selected), onChanged_(std::move(onChanged)) {
    setObjectName(keyPrefix + QStringLiteral("-est-unit"));
    auto* flow = new FlowLayout(this, 6, 6);
    for (EstUnit unit : kUnits) {
        auto* chip = new EstUnitChip(unit, this);
        chip->setObjectName(keyPrefix + QStringLiteral("-est-unit-") + estUnitName(unit));
        chip->setChecked(unit == selected_);
        // The shown selection is the owner's: a tap only reports.
        connect(chip, &QAbstractButton::clicked, this, [this, chip] {
            // The click has already flipped the chip, so it is put back before reporting; doing it
            // afterwards could undo a setSelected made inside onChanged_. With hour selected, a
            // tap on day checks day, this line unchecks it, and it is checked again only if the
            // owner selects it. A tap on hour itself is likewise restored to checked.
            chip->setChecked(chip->unit() == selected_);
            if (onChanged_ && isEnabled()) onChanged_(chip->unit());
        });
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
    // The chips are created without text, so this has to run after the loop has filled chips_.
    relabel();
}

void EstUnitPicker::setSelected(EstUnit unit) {
    selected_ = unit;
    // setChecked emits toggled but not clicked, so a selection set from code never calls
    // onChanged_.
    for (auto* chip : chips_) chip->setChecked(chip->unit() == unit);
}

EstUnitChip* EstUnitPicker::chip(EstUnit unit) const {
    for (auto* c : chips_)
        if (c->unit() == unit) return c;
    return nullptr;
}

void EstUnitPicker::relabel() {
    const AppLocalizations& l10n = tableOf(this);
    for (auto* chip : chips_) {
        chip->setText(labelOf(l10n, chip->unit()));
        chip->setAccessibleName(chip->text());
        chip->updateGeometry();
    }
}

void EstUnitPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
