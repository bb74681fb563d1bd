#include "apps/desktop/src/state/controls/DateBar.h"

#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/Fade.h"
#include "core_data/calendar/CalendarMonth.h"
#include "core_domain/Dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace zp {

namespace {

// A clickable box: the ghost buttons "‹" / "›" and the title button.
class BarButton : public QWidget {
public:
    enum class Kind { ghost, title };
    BarButton(const QString& key, Kind kind, QWidget* parent)
        : QWidget(parent), kind_(kind), fade_(new Fade(this, std::chrono::milliseconds(200))) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    std::function<void()> onTap;
    void setText(const QString& text) {
        text_ = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QString text() const { return text_; }
    QSize sizeHint() const override {
        if (kind_ == Kind::ghost) return {std::max(30, QFontMetrics(labelFont()).horizontalAdvance(text_) + 18), 29};
        const QFontMetrics fm(labelFont());
        return {fm.horizontalAdvance(text_) + 5 + caretWidth + 10, fm.height() + 2};
    }

protected:
    // The caret is painted: the "▾" glyph is missing from some fonts and then shows as a dot.
    static constexpr int caretWidth = 8;
    static constexpr int caretHeight = 5;
    QFont labelFont() const {
        if (kind_ == Kind::ghost) return fontOf(sansFamilies(), 14);
        const AppTheme* theme = AppTheme::of(this);
        QFont f = fontOf(serifFamilies(), theme ? theme->text.titleLarge.size : 22, QFont::Medium);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.19);
        return f;
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        if (kind_ == Kind::ghost) {
            drawFramedBox(p, rect(), fade_->mix(t.line, t.lineStrong), t.card, 4);
            p.setPen(t.ink);
            p.setFont(labelFont());
            p.drawText(rect(), Qt::AlignCenter, text_);
            return;
        }
        box.addRoundedRect(QRectF(rect()), 3, 3);
        QColor clear = t.selectedFill;
        clear.setAlpha(0);
        p.fillPath(box, fade_->mix(clear, t.selectedFill));
        // Scaled down to fit a short row, never enlarged.
        const double natural = sizeHint().width();
        const double scale = natural > width() ? width() / natural : 1.0;
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.translate(-natural / 2.0, -height() / 2.0);
        const QFont font = labelFont();
        const QFontMetrics fm(font);
        p.setFont(font);
        p.setPen(t.ink);
        // Title and caret share the title's baseline.
        const double baseline = (height() - fm.height()) / 2.0 + fm.ascent();
        p.drawText(QPointF(5, baseline), text_);
        const double left = 5 + fm.horizontalAdvance(text_) + 5;
        const double top = baseline - fm.xHeight() / 2.0 - caretHeight / 2.0;
        QPainterPath caret;
        caret.moveTo(left, top);
        caret.lineTo(left + caretWidth, top);
        caret.lineTo(left + caretWidth / 2.0, top + caretHeight);
        caret.closeSubpath();
        p.fillPath(caret, t.faint);
    }
    void enterEvent(QEnterEvent*) override { fade_->setOn(true); }
    void leaveEvent(QEvent*) override { fade_->setOn(false); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !event->isAutoRepeat() && onTap) {
            onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    Kind kind_;
    QString text_;
    Fade* fade_;
};

// The past / future mark.
class StateBadge : public QLabel {
public:
    explicit StateBadge(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("date-bar-badge"));
        setContentsMargins(7, 2, 7, 2);
        setFont(fontOf(sansFamilies(), 12.5));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        drawFramedBox(p, rect(), t.line, t.paper, 3);
        p.setPen(t.accentInk);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

void openDatePicker(ProviderContainer& container, QWidget* context, const QString& date) {
    auto dialogs = container.read(dialogsProvider);
    const DatePick pick = dialogs->datePickerSheet(context, date, false);
    if (pick.kind == DatePick::Kind::date) container.set(selectedDateProvider, pick.date.toStdString());
}

QString DateBar::titleOf(const QString& date, bool english) {
    if (!english) return QString::fromStdString(dateTitle(date.toStdString()));
    const auto parsed = parseIsoDate(date.toStdString());
    if (!parsed) return date;
    return date + QLatin1Char(' ') + weekdayNameOf(AppLocalizations::en(), isoWeekday(*parsed));
}

DateBar::DateBar(ProviderContainer& container, PickDate onPickDate, QWidget* parent)
    : QWidget(parent), container_(container), onPickDate_(std::move(onPickDate)) {
    setObjectName(QStringLiteral("date-bar"));
    auto* prev = new BarButton(QStringLiteral("date-bar-prev"), BarButton::Kind::ghost, this);
    auto* title = new BarButton(QStringLiteral("date-bar-title"), BarButton::Kind::title, this);
    auto* next = new BarButton(QStringLiteral("date-bar-next"), BarButton::Kind::ghost, this);
    prev->setText(QStringLiteral("‹"));
    next->setText(QStringLiteral("›"));
    prev_ = prev;
    title_ = title;
    next_ = next;
    badge_ = new StateBadge(this);
    const auto shiftBy = [this](int days) {
        const std::string date = container_.read(selectedDateProvider);
        container_.set(selectedDateProvider, shiftIsoDate(date, days));
    };
    prev->onTap = [shiftBy] { shiftBy(-1); };
    next->onTap = [shiftBy] { shiftBy(1); };
    title->onTap = [this] {
        const QString date = QString::fromStdString(container_.read(selectedDateProvider));
        if (onPickDate_) onPickDate_(date);
        else openDatePicker(container_, this, date);
    };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 11);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(prev);
    row->addSpacing(6);
    row->addWidget(title, 0);
    row->addSpacing(6);
    row->addWidget(next);
    row->addSpacing(8);
    row->addWidget(badge_);
    row->addStretch();
    container_.listen(selectedDateProvider, this, [this] { refresh(); });
    container_.listen(todayProvider, this, [this] { refresh(); });
    refresh();
}

void DateBar::refresh() {
    const AppLocalizations& l10n = l10nOf(this);
    const std::string date = container_.read(selectedDateProvider);
    const std::string today = container_.read(todayProvider);
    static_cast<BarButton*>(title_)->setText(titleOf(QString::fromStdString(date), l10n.isEnglish()));
    prev_->setToolTip(l10n.dateBarPrevDay());
    next_->setToolTip(l10n.dateBarNextDay());
    if (date < today) badge_->setText(l10n.dateBarBackfill());
    else if (date > today) badge_->setText(l10n.dateBarScheduled());
    badge_->setVisible(date != today);
}

void DateBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), ThemeTokens::of(this).line);
}

void DateBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) refresh();
    QWidget::changeEvent(event);
}

} // namespace zp
