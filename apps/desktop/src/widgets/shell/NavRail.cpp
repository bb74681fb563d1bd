/*
 * Draws the shell's navigation, either as a column beside the page or as a bar above it. NavRail
 * builds a brand, one NavRow per item and a SettingsRow; each row reports its id through the
 * shared callback when clicked. The rail does not move the highlight itself: which row is current
 * is fixed when the row is made, so a change of page needs a new rail.
 */
#include "apps/desktop/src/widgets/shell/NavRail.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/shell/ShellNavIcons.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace zp {

namespace {

// Used for the row's font and again in sizeHint(), so the height follows when it changes.
constexpr double kRowTextSize = 14.5;
constexpr int kIconSize = 18;

// The orientation is the direction that scrolls; the bar across it is switched off. A horizontal
// area also has a fixed vertical policy, and its height is set by the caller.
QScrollArea* bareScrollArea(QWidget* parent, Qt::Orientation orientation) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    if (orientation == Qt::Vertical) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return scroll;
}

} // namespace

// The order here is the order on screen. The ids are matched against the current page, passed to
// the callback and used to choose the icon, so they must not change with the language; only the
// labels do. Settings is not listed because it has a row class of its own.
std::vector<ShellNavItem> shellNavItemsFor(const AppLocalizations& l) {
    return {
        {QStringLiteral("today"), l.navToday()},         {QStringLiteral("inbox"), l.navInbox()},
        {QStringLiteral("habit_manager"), l.navHabitManager()}, {QStringLiteral("blueprint"), l.navBlueprint()},
        {QStringLiteral("goals"), l.navGoals()},         {QStringLiteral("projects"), l.navProjects()},
        {QStringLiteral("learning"), l.navLearning()},   {QStringLiteral("calendar"), l.navCalendar()},
        {QStringLiteral("mood"), l.navMood()},
    };
}

// The base set-up shared by page rows and the settings row. Without a focus policy, the Tab key
// and clicks leave the focus where it is. The fixed vertical policy holds the row at the height
// from sizeHint().
NavRow::NavRow(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

NavRow::NavRow(const ShellNavItem& item, bool current, NavSelected onSelected, QWidget* parent) : NavRow(parent) {
    id_ = item.id;
    current_ = current;
    setObjectName(QStringLiteral("shell-nav-") + item.id);
    setText(item.label);
    setAccessibleName(item.label);
    // The checked state mirrors current_ at the start, but a click toggles it; painting goes by
    // current_, so the fill does not flip with the click.
    setChecked(current);
    setFont(shellFont(this, ShellFace::ui, kRowTextSize, current ? QFont::Medium : QFont::Normal));
    // The id is copied into the lambda, and an empty callback makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [id = id_, onSelected = std::move(onSelected)] {
        if (onSelected) onSelected(id);
    });
}

QSize NavRow::sizeHint() const {
    const QFontMetrics fm(font());
    // The text counts as at least 1.35 times its scaled size, even if the font reports less. At a
    // scale of 1 that is 14.5 × 1.35 = 19.575, rounded up to 20; with a font no taller than that,
    // the row is 20 + 14 = 34 high.
    const int textHeight = std::max(fm.height(), int(std::ceil(kRowTextSize * textScaleOf(this) * 1.35)));
    // The width is gap, icon, gap, text, gap: a label 60 wide gives 8 + 18 + 8 + 60 + 8 = 102.
    // paintEvent() uses the same numbers, so the two must change together.
    return {8 + kIconSize + 8 + fm.horizontalAdvance(text()) + 8, std::max(kIconSize, textHeight) + 2 * 7};
}

void NavRow::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Being current wins over hovering, and a row that is neither gets no fill.
    const QColor* fill = current_ ? &t.selectedFill : hovered_ ? &t.sunken : nullptr;
    if (fill) {
        QPainterPath bg;
        bg.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(bg, *fill);
    }
    const QColor fg = current_ || hovered_ ? t.ink : t.meta;
    const QRectF iconBox(8, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    // The settings id is caught here and does not go through the lookup for page ids.
    paintShellNavIcon(p, iconBox, id_ == QLatin1String("settings") ? ShellNavIcon::settings : shellNavIconFor(id_), fg);
    p.setPen(fg);
    p.setFont(font());
    // Text starts at 34 and stops 8 short of the right edge: in a row 150 wide it gets 150 - 34 -
    // 8 = 108.
    p.drawText(QRect(8 + kIconSize + 8, 0, width() - (8 + kIconSize + 8) - 8, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

void NavRow::enterEvent(QEnterEvent*) {
    // Repaints only on a real change of state; leaveEvent() does the same.
    if (hovered_) return;
    hovered_ = true;
    update();
}

void NavRow::leaveEvent(QEvent*) {
    if (!hovered_) return;
    hovered_ = false;
    update();
}

SettingsRow::SettingsRow(const QString& label, NavSelected onSelected, QWidget* parent) : NavRow(parent) {
    id_ = QStringLiteral("settings");
    setObjectName(QStringLiteral("shell-nav-settings"));
    setText(label);
    setAccessibleName(label);
    setToolTip(label);
    // Undoes the base set-up: this row opens settings and has no checked state to show.
    setCheckable(false);
    setFont(shellFont(this, ShellFace::ui, kRowTextSize));
    connect(this, &QAbstractButton::clicked, this, [onSelected = std::move(onSelected)] {
        if (onSelected) onSelected(QStringLiteral("settings"));
    });
}

// The subtitle appears only if it is asked for and the language is not English. The body tests
// subtitle_, which holds both conditions, and not the bare parameter.
ShellBrand::ShellBrand(const AppLocalizations& l10n, bool subtitle, bool underline, QWidget* parent)
    : QWidget(parent), subtitle_(subtitle && !l10n.isEnglish()), underline_(underline) {
    setObjectName(QStringLiteral("shell-brand"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    // With an underline, 14 is kept free below the text so that the line painted at the bottom
    // edge does not touch it.
    column->setContentsMargins(underline ? 6 : 0, 0, underline ? 6 : 0, underline ? 14 : 0);
    column->setSpacing(3);
    auto* title = new ShellLabel(l10n.shellBrandTitle(), &ThemeTokens::ink, this);
    title->setObjectName(QStringLiteral("shell-brand-title"));
    title->setFont(shellFont(this, ShellFace::display, 19, QFont::DemiBold, 0.38));
    title->setLineHeight(1.25);
    column->addWidget(title);
    if (subtitle_) {
        const double size = labelSizeOf(AppTheme::of(this));
        auto* sub = new ShellLabel(QStringLiteral("ZenPlot"), &ThemeTokens::faint, this);
        sub->setObjectName(QStringLiteral("shell-brand-subtitle"));
        sub->setFont(shellFont(this, ShellFace::mono, size, QFont::Normal, size * 0.07));
        sub->setLineHeight(1.3);
        column->addWidget(sub);
    }
}

void ShellBrand::paintEvent(QPaintEvent*) {
    if (!underline_) return;
    QPainter p(this);
    // One pixel high on the last row: at a height of 60 it is drawn at y = 59.
    p.fillRect(QRect(0, height() - 1, width(), 1), ThemeTokens::of(this).line);
}

// The two forms differ in what scrolls. In the column the brand and settings stay put and only the
// page rows scroll; in the bar all of them sit in one strip that scrolls sideways.
NavRail::NavRail(const std::vector<ShellNavItem>& items, const QString& currentNav, NavSelected onSelected, bool bar,
                 QWidget* parent)
    : QWidget(parent), bar_(bar) {
    setObjectName(QStringLiteral("shell-nav"));
    const AppLocalizations& l10n = l10nOf(this);

    if (!bar) {
        setFixedWidth(shell_metrics::navColumnWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 18, 14, 12);
        column->setSpacing(0);
        column->addWidget(new ShellBrand(l10n, true, true, this));
        column->addSpacing(8);
        auto* scroll = bareScrollArea(this, Qt::Vertical);
        scroll->setObjectName(QStringLiteral("shell-nav-scroll"));
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const ShellNavItem& item : items) {
            rows->addSpacing(6);
            rows->addWidget(new NavRow(item, item.id == currentNav, onSelected, list));
        }
        // Holds the rows at the top when the column is taller than the list.
        rows->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
        column->addSpacing(8);
        column->addWidget(new SettingsRow(l10n.navSettings(), onSelected, this));
        column->addSpacing(8);
        return;
    }

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(14, 10, 14, 10);
    auto* scroll = bareScrollArea(this, Qt::Horizontal);
    scroll->setObjectName(QStringLiteral("shell-nav-scroll"));
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new ShellBrand(l10n, false, false, strip), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    for (const ShellNavItem& item : items) {
        row->addWidget(new NavRow(item, item.id == currentNav, onSelected, strip));
        row->addSpacing(2);
    }
    row->addSpacing(8);
    row->addWidget(new SettingsRow(l10n.navSettings(), onSelected, strip));
    row->addStretch(1);
    scroll->setWidget(strip);
    // Must come after the last row is added, as the strip's size hint is measured from its
    // contents. The vertical scroll bar is off, so a height taken too early would cut the rows
    // with no way to reach the rest.
    scroll->setFixedHeight(strip->sizeHint().height());
    outer->addWidget(scroll);
}

// The edge passed is the one facing the page: the bottom for the bar, the right for the column.
void NavRail::paintEvent(QPaintEvent*) { paintRailBackground(this, 0.46, bar_ ? Qt::BottomEdge : Qt::RightEdge); }

} // namespace zp
