/*
 * Turns the day's figures and the list of stalled projects into painted progress bars and
 * dismissible hints. LoopHintPanel reads dayStatsProvider, loopSegmentEntries turns the figures
 * into four entries, and each entry goes by position to a LoopHintBar that paints it. StallHints
 * works beside this from its own providers: it drops the stalls dismissed today and builds a text
 * and a button for each one left. Those blocks wait until a first paint has been seen, so the
 * frame comes before the work of building them. A dismissal travels back through
 * stallDismissedProvider, whose listener rebuilds the hints.
 */
#include "apps/desktop/src/features/today/LoopHintPanel.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/CalendarProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/features/today/TodayRailBits.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QAbstractScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// A share kept within 0 to 1: 3 of 5 gives 0.6, 6 of 5 gives 1, and a zero or negative total gives
// 0 instead of a division by zero.
double ratioOf(std::int64_t a, std::int64_t b) { return b > 0 ? std::clamp(double(a) / double(b), 0.0, 1.0) : 0.0; }

// The key under which a dismissal is both stored and looked up. The day is part of it, so a key
// from yesterday matches nothing today.
QString dismissalOf(const std::string& projectId, const std::string& today) { return QString::fromStdString(projectId + "|" + today); }

constexpr int barTextHeight = 18;
constexpr int barTrackGap = 6;
constexpr int barTrackHeight = 5;

// A flat text button: faint, no border, no minimum size.
class TextButton : public QAbstractButton {
public:
    TextButton(const QString& key, const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(key);
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFont(shellFont(parent, ShellFace::ui, 11));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // The 4 extra pixels are the 2 that paintEvent insets on each side; change them together
        // or the label gets clipped.
        const QSize s = fontMetrics().size(Qt::TextSingleLine, text());
        return {s.width() + 4, s.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(underMouse() ? ThemeTokens::of(this).meta : ThemeTokens::of(this).faint);
        p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

// The order is a contract: LoopHintPanel::refresh picks entries by index. With 5 planned, 3 done
// and 1 noted, the first entry is "○" at 0.6 and the second "▸" at a third, both asking for
// attention. With nothing planned or done, the first two show "✓" and "●" with an empty bar and
// ask for none.
std::vector<LoopSegmentEntry> loopSegmentEntries(const DayStats& s) {
    const std::int64_t items = s.planned, done = s.done, noted = s.doneWithNote;
    return {
        {items - done < 1 ? QStringLiteral("✓") : QStringLiteral("○"), ratioOf(done, items), items - done > 0},
        {noted < done ? QStringLiteral("▸") : QStringLiteral("●"), ratioOf(noted, done), noted < done},
        {s.reviewed ? QStringLiteral("✓") : QStringLiteral("▸"), s.reviewed ? 1.0 : 0.0, !s.reviewed},
        {s.moodRecorded ? QStringLiteral("✓") : QStringLiteral("▸"), s.moodRecorded ? 1.0 : 0.0, !s.moodRecorded},
    };
}

const AsyncProvider<std::vector<ProjectStall>> stalledProjectsProvider{
    "stalledProjectsProvider", AsyncProvider<std::vector<ProjectStall>>::Create([](Ref& ref) {
        // Watched rather than read, so a change of day runs the query again with the new date.
        const std::string today = ref.watch(todayProvider);
        return ProjectStore(reposReading(ref, {"project", "project_increment"})).stalledProjects(today);
    })};

const StateProvider<std::set<std::string>> stallDismissedProvider{"stallDismissedProvider", [](Ref& ref) {
    // A dismissal holds for its day only.
    ref.watch(todayProvider);
    return std::set<std::string>();
}};

LoopHintBar::LoopHintBar(const QString& key, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LoopHintBar::setValues(const LoopSegmentEntry& entry, const QString& label, const QString& value) {
    // The label is compared too, because a language change alters it while the figures stay the
    // same. Equal values cost no repaint.
    if (entry == entry_ && label == label_ && value == value_) return;
    entry_ = entry;
    label_ = label;
    value_ = value;
    // The texts are painted by hand, so the accessible name is what gives a screen reader the
    // label and value.
    setAccessibleName(label + QStringLiteral(" ") + value);
    update();
}

// 18 + 6 + 5 = 29 pixels, the same constants paintEvent draws with. The vertical policy is fixed,
// so the bar gets this height.
QSize LoopHintBar::sizeHint() const { return {200, barTextHeight + barTrackGap + barTrackHeight}; }
QSize LoopHintBar::minimumSizeHint() const { return {60, sizeHint().height()}; }

void LoopHintBar::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    const bool attention = entry_.needsAttention;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect line(0, 0, width(), barTextHeight);
    const QFont markFont = shellFont(this, ShellFace::mono, 12);
    p.setFont(markFont);
    p.setPen(attention ? t.accentInk : t.ink2);
    const int markWidth = QFontMetrics(markFont).horizontalAdvance(entry_.mark);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, entry_.mark);
    // Label and value share the rest three to two.
    const int rest = std::max(0, width() - markWidth - 12);
    // The 12 taken off above are two gaps of 6, after the mark and after the label. At width 200
    // with a mark of 8, the rest is 180: the label gets 108 from x = 14 and the value 72 from x =
    // 128.
    const int labelWidth = rest * 3 / 5;
    const QFont labelFont = shellFont(this, ShellFace::ui, 11.5, QFont::Normal, 0.4);
    p.setFont(labelFont);
    p.setPen(attention ? t.accentInk : t.meta);
    const QRect labelRect(markWidth + 6, 0, labelWidth, barTextHeight);
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(labelFont).elidedText(label_, Qt::ElideRight, labelRect.width()));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the gap and the
    // 7 taken off the width.
    const QRect valueRect(labelRect.right() + 1 + 6, 0, std::max(0, width() - labelRect.right() - 7), barTextHeight);
    QFont valueFont = shellFont(this, ShellFace::mono, 13, QFont::Medium);
    const int needed = QFontMetrics(valueFont).horizontalAdvance(value_);
    if (needed > valueRect.width() && needed > 0) {
        // Scaled down to fit; the font may carry its size in points or in pixels.
        const double scale = double(valueRect.width()) / needed;
        // QFont reports a pixel size of -1 when it was set in points, which picks the branch. The
        // cut to int rounds down: a value needing 90 in 72 scales by 0.8, and 13 pixels become 10.
        // The floor of 1 keeps the size valid.
        if (valueFont.pixelSize() > 0) valueFont.setPixelSize(std::max(1, int(valueFont.pixelSize() * scale)));
        else valueFont.setPointSizeF(std::max(1.0, valueFont.pointSizeF() * scale));
    }
    p.setFont(valueFont);
    p.setPen(attention ? t.accentInk : t.ink2);
    p.drawText(valueRect, Qt::AlignRight | Qt::AlignVCenter, value_);
    const QRectF track(0, barTextHeight + barTrackGap, width(), barTrackHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(t.lineSoft);
    p.drawRoundedRect(track, 2.5, 2.5);
    if (entry_.ratio > 0) {
        p.setBrush(attention ? t.accentLine : t.ink2);
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * entry_.ratio, track.height()), 2.5, 2.5);
    }
}

LoopTickAxis::LoopTickAxis(const QString& key, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    // The 1 above and 2 below are the 3 that sizeHint adds to the font height.
    setContentsMargins(0, 1, 0, 2);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Shared by sizeHint and paintEvent, so the measured height and the painted text agree.
QFont LoopTickAxis::tickFont(const QWidget* context) { return shellFont(context, ShellFace::mono, 9.5, QFont::Normal, 0.2); }

QSize LoopTickAxis::sizeHint() const { return {200, QFontMetrics(tickFont(this)).height() + 3}; }
QSize LoopTickAxis::minimumSizeHint() const { return {40, sizeHint().height()}; }

void LoopTickAxis::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(tickFont(this));
    p.setPen(ThemeTokens::of(this).faint);
    const QRect area = contentsRect();
    const QFontMetrics m(p.font());
    const QStringList ticks{"0", "25", "50", "75", "100"};
    for (int i = 0; i < ticks.size(); ++i) {
        const int w = m.horizontalAdvance(ticks[i]);
        // First at the left edge, last at the right edge, the others centred on their stop.
        const int centre = area.left() + area.width() * i / 4;
        // In an area 200 wide from 0, a "100" of width 18 would start at 191 and is held at 182,
        // ending flush with the edge. "0" would start left of the area and is held at 0.
        const int left = std::clamp(centre - w / 2, area.left(), area.right() + 1 - w);
        p.drawText(QRect(left, area.top(), w, area.height()), Qt::AlignLeft | Qt::AlignVCenter, ticks[i]);
    }
}

StallHints::StallHints(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("loop-hint-stalls"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    container_.listen(stalledProjectsProvider, this, [this] { rebuild(); });
    container_.listen(stallDismissedProvider, this, [this] { rebuild(); });
    // The dismissal keys carry the date, so the filter in rebuild has to run again when the day
    // changes.
    container_.listen(todayProvider, this, [this] { rebuild(); });
    rebuild();
}

void StallHints::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void StallHints::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once view_ is set the filter is not installed a second time, however often the widget is
    // shown again.
    if (!waiting_ || view_) return;
    // The scroll view the rail sits in, else the window.
    QWidget* view = window();
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(p)) {
            view = scroll->viewport();
            break;
        }
    view_ = view;
    // Hints scrolled out of sight get no paint event of their own, so the view's paint ends the
    // wait as well.
    view_->installEventFilter(this);
}

bool StallHints::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base result is returned, and the view still paints itself.
    if (event->type() == QEvent::Paint && watched == view_) painted();
    return QWidget::eventFilter(watched, event);
}

void StallHints::paintEvent(QPaintEvent*) { painted(); }

void StallHints::painted() {
    // Both the view's paint and this widget's own lead here; queued_ lets just the first one
    // schedule the build.
    if (!waiting_ || queued_) return;
    queued_ = true;
    if (view_) view_->removeEventFilter(this);
    // Queued, so the frame being painted is finished first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call, since rebuild stops ahead of the blocks while waiting_ is set.
        waiting_ = false;
        rebuild();
    });
}

void StallHints::dismiss(const std::string& projectId) {
    std::set<std::string> dismissed = container_.read(stallDismissedProvider);
    dismissed.insert(dismissalOf(projectId, container_.read(todayProvider)).toStdString());
    // No rebuild call is needed here: setting the provider notifies the listener from the
    // constructor, which drops the block.
    container_.set(stallDismissedProvider, std::move(dismissed));
}

void StallHints::rebuild() {
    clearRows(column_);
    const auto value = container_.read(stalledProjectsProvider);
    std::vector<ProjectStall> stalls;
    // A failed query shows no hints, and says nothing.
    if (value.hasData()) stalls = value.value();
    const std::string today = container_.read(todayProvider);
    const std::set<std::string> dismissed = container_.read(stallDismissedProvider);
    std::erase_if(stalls, [&](const ProjectStall& s) { return dismissed.count(dismissalOf(s.id, today).toStdString()); });
    // Hidden when there is nothing to show, so the panel's layout reserves no room for it.
    setVisible(!stalls.empty());
    if (stalls.empty()) return;
    const AppLocalizations& l = l10nOf(this);
    // This gap belongs to the hints and disappears with them. While waiting it is also the whole
    // content, giving the widget some height to be shown and painted with.
    column_->addSpacing(10);
    if (waiting_) return;
    for (const ProjectStall& stall : stalls) {
        const QString id = QString::fromStdString(stall.id);
        auto* block = new QWidget(this);
        block->setObjectName(QStringLiteral("loop-hint-stall-") + id);
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 4);
        lines->setSpacing(0);
        auto* hint = new ShellLabel(l.todayStallHint(QString::fromStdString(stall.name), int(stall.days)),
                                    &ThemeTokens::meta, block);
        hint->setObjectName(QStringLiteral("loop-hint-stall-text-") + id);
        hint->setFont(shellFont(this, ShellFace::ui, 11.5));
        hint->setLineHeight(1.45);
        hint->setWordWrap(true);
        lines->addWidget(hint);
        auto* button = new TextButton(QStringLiteral("loop-hint-stall-dismiss-") + id, l.todayStallDismiss(), block);
        // Copied for the lambda, because stall refers into a local vector that is gone by the time
        // the button is clicked.
        const std::string projectId = stall.id;
        connect(button, &QAbstractButton::clicked, this, [this, projectId] { dismiss(projectId); });
        lines->addWidget(button, 0, Qt::AlignLeft);
        column_->addWidget(block);
    }
}

LoopHintPanel::LoopHintPanel(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("loop-hint-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Same order as loopSegmentEntries, since refresh pairs bars and entries by index.
    for (const char* key : {"loop-hint-plan", "loop-hint-backfill", "loop-hint-review", "loop-hint-mood"}) {
        bars_.push_back(new LoopHintBar(QString::fromLatin1(key), this));
        column->addWidget(bars_.back());
    }
    column->addWidget(new LoopTickAxis(QStringLiteral("loop-hint-tick-axis"), this));
    column->setSpacing(0);
    // Ten below each bar, none below the axis.
    for (int i = 0; i < 4; ++i) column->insertSpacing(2 * i + 1, 10);
    column->addWidget(new StallHints(container, this));
    container_.listen(dayStatsProvider, this, [this] { refresh(); });
    refresh();
}

void LoopHintPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Labels and words are fetched in refresh, so a new language needs a new pass; StallHints
    // handles the same event for itself.
    if (event->type() == QEvent::LanguageChange) refresh();
}

void LoopHintPanel::refresh() {
    const AppLocalizations& l = l10nOf(this);
    const DayStats s = container_.read(dayStatsProvider);
    const std::vector<LoopSegmentEntry> entries = loopSegmentEntries(s);
    bars_[0]->setValues(entries[0], l.todayStatPlanGap(), QString::number(s.planned - s.done));
    // With nothing done there is nothing to add notes to, so a dash stands in place of a 0. With 3
    // done and 1 noted it shows 2.
    bars_[1]->setValues(entries[1], l.todayStatFillGap(),
                        s.done > 0 ? QString::number(s.done - s.doneWithNote) : QStringLiteral("—"));
    bars_[2]->setValues(entries[2], l.domainReviewLabel(), s.reviewed ? l.todayStatWritten() : l.todayStatUnwritten());
    bars_[3]->setValues(entries[3], l.domainMoodLabel(), s.moodRecorded ? l.todayStatRecorded() : l.todayStatUnrecorded());
}

} // namespace zp
