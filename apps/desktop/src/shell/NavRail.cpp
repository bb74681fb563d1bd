/*
 * Shows the navigation entries either as a fixed-width column or as a bar that scrolls sideways
 * when it is too narrow. One build routine makes the whole content for the mode in use, and
 * changing the mode throws that content away and builds it again from the stored entries and
 * current id. Selection and language changes only update the existing rows. A click travels from
 * the row through a guarded callback to the rail, which calls its owner; the highlight moves only
 * when the owner then sets the current entry.
 */
#include "apps/desktop/src/shell/NavRail.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellNavIcons.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

constexpr double kRowTextSize = 14.5;
constexpr int kIconSize = 18;

QScrollArea* bareScrollArea(QWidget* parent, Qt::Orientation orientation) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    if (orientation == Qt::Vertical) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The height of a horizontal area is set from outside by StripFit, so the layout must not
        // stretch it.
        scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return scroll;
}

// Keeps the bar's scroll area as high as its row plus, while the row is wider than the room,
// the scroll bar below it, so the bar never covers the labels. Measured again whenever the
// row, its texts or fonts, the room or the bar change, from what they are at that moment, so
// the order in which a language switch and a resize arrive does not matter.
class StripFit : public QObject {
public:
    // Owned by the scroll area and deleted with it. It watches the area, the row and the scroll
    // bar, since each of them can change the height needed.
    StripFit(QScrollArea* scroll, QWidget* strip) : QObject(scroll), scroll_(scroll), strip_(strip) {
        bar_ = scroll->horizontalScrollBar();
        for (QObject* o : {static_cast<QObject*>(scroll), static_cast<QObject*>(strip), static_cast<QObject*>(bar_)})
            o->installEventFilter(this);
        // A new scroll range need not come with one of the filtered events, so it has its own
        // connection.
        connect(bar_, &QScrollBar::rangeChanged, this, &StripFit::fit);
        fit();
    }

    void fit() {
        // The room is the viewport's size as if no scroll bars were shown, so the answer does not
        // depend on whether the bar is there already.
        const bool wider = std::max(strip_->minimumSizeHint().width(), strip_->minimumWidth()) >
                           scroll_->maximumViewportSize().width();
        // One sign is enough, because the measured widths, the bar's range and its visibility may
        // not be updated at the same moment.
        const bool bar = wider || bar_->maximum() > bar_->minimum() || bar_->isVisibleTo(scroll_);
        // If the row wants 34 and the bar 12, the area is 46 high while the row is too wide and 34
        // otherwise.
        const int height = strip_->sizeHint().height() + (bar ? bar_->sizeHint().height() : 0);
        // Setting the height causes a resize, which leads back here. The second pass finds the
        // height unchanged and stops.
        if (scroll_->minimumHeight() != height || scroll_->maximumHeight() != height) scroll_->setFixedHeight(height);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FontChange:
        case QEvent::LanguageChange:
        case QEvent::StyleChange:
            fit();
            break;
        default: break;
        }
        // The events are only observed; they still reach the widget they were meant for.
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollArea* scroll_;
    QWidget* strip_;
    QScrollBar* bar_;
};

} // namespace

namespace {

QString labelOf(const NavEntry& entry, const AppLocalizations& l10n) {
    // An entry without a text function is shown under its id.
    return entry.text ? entry.text(l10n) : entry.id;
}

} // namespace

NavRow::NavRow(QWidget* parent) : QAbstractButton(parent) {
    // Clicking a row leaves the focus in the page, so the field in use is still known when the
    // page is left.
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

NavRow::NavRow(const NavEntry& entry, const QString& label, bool current, NavSelected onSelected, QWidget* parent)
    : NavRow(parent) {
    id_ = entry.id;
    icon_ = entry.icon;
    setObjectName(QStringLiteral("shell-nav-") + entry.id);
    setLabel(label);
    setCurrent(current);
    // The row keeps its own copies of the id and the callback, and an empty callback makes the
    // click do nothing.
    connect(this, &QAbstractButton::clicked, this, [id = id_, onSelected = std::move(onSelected)] {
        if (onSelected) onSelected(id);
    });
}

// A click toggles the checked state of a checkable button by itself. The highlight is painted from
// current_ instead, and this call brings the two back in line.
void NavRow::setCurrent(bool current) {
    current_ = current;
    setChecked(current);
    setFont(shellFont(this, ShellFace::ui, kRowTextSize, current ? QFont::Medium : QFont::Normal));
    // The current row uses a heavier font, so the width it needs changes with the selection.
    updateGeometry();
    update();
}

void NavRow::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
    // Only a row that already has a tooltip gets it renamed; the others stay without one.
    if (!toolTip().isEmpty()) setToolTip(label);
    updateGeometry();
}

QSize NavRow::sizeHint() const {
    const QFontMetrics fm(font());
    // The text height has a floor of 1.35 times the scaled size. At a scale of 1 that is 19.575,
    // rounded up to 20, which beats the icon's 18 and gives a row of at least 20 + 14 = 34.
    const int textHeight = std::max(fm.height(), int(std::ceil(kRowTextSize * textScaleOf(this) * 1.35)));
    return {8 + kIconSize + 8 + fm.horizontalAdvance(text()) + 8, std::max(kIconSize, textHeight) + 2 * 7};
}

void NavRow::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The current row keeps its fill under the pointer; hovering shows only on the others.
    const QColor* fill = current_ ? &t.selectedFill : hovered_ ? &t.sunken : nullptr;
    if (fill) {
        QPainterPath bg;
        bg.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(bg, *fill);
    }
    const QColor fg = current_ || hovered_ ? t.ink : t.meta;
    // Centres the icon vertically: in a row 34 high it starts at (34 - 18) / 2 = 8.
    const QRectF iconBox(8, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintShellNavIcon(p, iconBox, icon_, fg);
    p.setPen(fg);
    p.setFont(font());
    // The text starts at 8 + 18 + 8 = 34 and ends 8 before the right edge, the same 42 that
    // sizeHint adds to the text width. The two have to change together.
    p.drawText(QRect(8 + kIconSize + 8, 0, width() - (8 + kIconSize + 8) - 8, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

void NavRow::enterEvent(QEnterEvent*) {
    if (hovered_) return;
    hovered_ = true;
    update();
}

void NavRow::leaveEvent(QEvent*) {
    if (!hovered_) return;
    hovered_ = false;
    update();
}

// Uses the plain base constructor, so id, icon, font and click handler are set here. The row
// cannot be checked, and the rail passes over it when it marks the current entry.
SettingsRow::SettingsRow(const QString& label, NavSelected onSelected, QWidget* parent) : NavRow(parent) {
    id_ = QStringLiteral("settings");
    icon_ = ShellNavIcon::settings;
    setObjectName(QStringLiteral("shell-nav-settings"));
    // Has to come before the first setLabel only in the sense that later labels then keep the
    // tooltip translated.
    setToolTip(label);
    setLabel(label);
    setCheckable(false);
    setFont(shellFont(this, ShellFace::ui, kRowTextSize));
    connect(this, &QAbstractButton::clicked, this, [onSelected = std::move(onSelected)] {
        if (onSelected) onSelected(QStringLiteral("settings"));
    });
}

ShellBrand::ShellBrand(const AppLocalizations& l10n, bool subtitle, bool underline, QWidget* parent)
    : QWidget(parent), subtitleWanted_(subtitle), underline_(underline) {
    setObjectName(QStringLiteral("shell-brand"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    // The 14 below the text leaves room for the line that paintEvent draws along the bottom edge.
    column->setContentsMargins(underline ? 6 : 0, 0, underline ? 6 : 0, underline ? 14 : 0);
    column->setSpacing(3);
    title_ = new ShellLabel(QString(), &ThemeTokens::ink, this);
    title_->setObjectName(QStringLiteral("shell-brand-title"));
    title_->setFont(shellFont(this, ShellFace::display, 19, QFont::DemiBold, 0.38));
    title_->setLineHeight(1.25);
    column->addWidget(title_);
    if (subtitleWanted_) {
        const double size = labelSizeOf(AppTheme::of(this));
        subtitle_ = new ShellLabel(QStringLiteral("ZenPlot"), &ThemeTokens::faint, this);
        subtitle_->setObjectName(QStringLiteral("shell-brand-subtitle"));
        subtitle_->setFont(shellFont(this, ShellFace::mono, size, QFont::Normal, size * 0.07));
        subtitle_->setLineHeight(1.3);
        column->addWidget(subtitle_);
    }
    // Fills in the title and decides on the subtitle, so it runs after both labels are made.
    relabel(l10n);
}

// Asks whether the label itself was hidden, so the answer also holds before the window is shown.
bool ShellBrand::hasSubtitle() const { return subtitle_ && !subtitle_->isHidden(); }

void ShellBrand::relabel(const AppLocalizations& l10n) {
    title_->setText(l10n.shellBrandTitle());
    // The subtitle appears only beside a title that is not English; a brand made without one has
    // no label to switch.
    if (subtitle_) subtitle_->setVisible(!l10n.isEnglish());
}

void ShellBrand::paintEvent(QPaintEvent*) {
    if (!underline_) return;
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), ThemeTokens::of(this).line);
}

NavRail::NavRail(std::vector<NavEntry> entries, const QString& currentNav, NavSelected onSelected, bool bar,
                 QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), current_(currentNav), onSelected_(std::move(onSelected)), bar_(bar) {
    setObjectName(QStringLiteral("shell-nav"));
    // The outer layout is made once and stays; build only swaps the content widget inside it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
}

void NavRail::setBar(bool bar) {
    // Medium and narrow shells both use the bar, so moving between them keeps the rows and the
    // scroll position.
    if (bar == bar_) return;
    bar_ = bar;
    build();
}

void NavRail::setCurrent(const QString& navId) {
    // Stored as well as applied, because a later build marks the current row from it.
    current_ = navId;
    for (NavRow* row : findChildren<NavRow*>())
        if (!qobject_cast<SettingsRow*>(row)) row->setCurrent(row->navId() == navId);
}

void NavRail::relabel(const AppLocalizations& l10n) {
    // Rows are looked up at each call instead of being kept in a list, which a rebuild would leave
    // out of date.
    for (NavRow* row : findChildren<NavRow*>()) {
        if (qobject_cast<SettingsRow*>(row)) {
            row->setLabel(l10n.navSettings());
            continue;
        }
        for (const NavEntry& entry : entries_)
            if (entry.id == row->navId()) row->setLabel(labelOf(entry, l10n));
    }
    if (auto* brand = findChild<ShellBrand*>()) brand->relabel(l10n);
}

void NavRail::select(const QString& navId) {
    if (onSelected_) onSelected_(navId);
}

void NavRail::build() {
    if (content_) {
        // Out of the tree at once; deleted after the event that asked for the new mode.
        content_->hide();
        // Once detached, the old rows are no longer found by setCurrent and relabel, although they
        // live until the event loop deletes them.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("shell-nav-content"));
    layout()->addWidget(content_);
    const AppLocalizations& l10n = l10nOf(this);
    // Rows call the rail, which reads its callback at the time of the click, so replacing the
    // callback needs no new rows. The guarded pointer turns a call after the rail is gone into
    // nothing.
    const NavSelected onSelected = [rail = QPointer<NavRail>(this)](const QString& id) {
        if (rail) rail->select(id);
    };

    // The column mode fixes both the minimum and the maximum width; without this reset the bar
    // would stay as narrow as the column.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    if (!bar_) {
        setFixedWidth(shell_metrics::navColumnWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        auto* column = new QVBoxLayout(content_);
        column->setContentsMargins(14, 18, 14, 12);
        column->setSpacing(0);
        column->addWidget(new ShellBrand(l10n, true, true, content_));
        column->addSpacing(8);
        // Only the entries scroll in the column; the brand above and the settings row below stay
        // in place.
        auto* scroll = bareScrollArea(content_, Qt::Vertical);
        scroll->setObjectName(QStringLiteral("shell-nav-scroll"));
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const NavEntry& entry : entries_) {
            rows->addSpacing(6);
            rows->addWidget(new NavRow(entry, labelOf(entry, l10n), entry.id == current_, onSelected, list));
        }
        // Keeps the rows together at the top when the list is taller than they need.
        rows->addStretch(1);
        setBareScrollContent(scroll, list);
        column->addWidget(scroll, 1);
        column->addSpacing(8);
        column->addWidget(new SettingsRow(l10n.navSettings(), onSelected, content_));
        column->addSpacing(8);
        content_->show();
        return;
    }

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(content_);
    outer->setContentsMargins(14, 10, 14, 10);
    auto* scroll = bareScrollArea(content_, Qt::Horizontal);
    scroll->setObjectName(QStringLiteral("shell-nav-scroll"));
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // In the bar the brand and the settings row are part of the strip and scroll sideways with the
    // entries.
    row->addWidget(new ShellBrand(l10n, false, false, strip), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    for (const NavEntry& entry : entries_) {
        row->addWidget(new NavRow(entry, labelOf(entry, l10n), entry.id == current_, onSelected, strip));
        row->addSpacing(2);
    }
    row->addSpacing(8);
    row->addWidget(new SettingsRow(l10n.navSettings(), onSelected, strip));
    row->addStretch(1);
    setBareScrollContent(scroll, strip);
    // Made once the strip is filled and inside the scroll area, because it measures both right
    // away. The scroll area owns it, so no pointer is kept.
    new StripFit(scroll, strip);
    outer->addWidget(scroll);
    content_->show();
}

// The edge is the one that faces the page: the bottom of the bar or the right side of the column.
void NavRail::paintEvent(QPaintEvent*) { paintRailBackground(this, 0.46, bar_ ? Qt::BottomEdge : Qt::RightEdge); }

} // namespace zp
