/*
 * Shows one quote from a list in the program's resources, as an English line and, unless the
 * interface is English, a Chinese line above it. The list is loaded once on first use, and the
 * banner holds only an index into it. Choosing a quote, by index or at random through the button,
 * ends in refresh, which copies the texts, fonts and colours into the two lines. The same refresh
 * runs when language, palette or parent changes.
 */
#include "apps/desktop/src/foundation/controls/QuoteBanner.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/MarqueeLine.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace zp {

namespace {

// The refresh button: a circular arrow in meta, 28 x 28.
class RefreshButton : public QWidget {
public:
    explicit RefreshButton(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("quote.refresh"));
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        // The button can be reached with Tab, but a click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
    }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor meta = ThemeTokens::of(this).meta;
        const QRectF arc(QRectF(rect()).center() - QPointF(6.5, 6.5), QSizeF(13, 13));
        p.setPen(QPen(meta, 1.8, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock: the arc runs
        // from 60 to 350 degrees and leaves a gap of 70. The head sits at the 60 degree end, about
        // 3.25 right of the centre and 5.63 above it.
        p.drawArc(arc, 60 * 16, 290 * 16);
        // Arrow head at the arc's open end.
        const QPointF tip = arc.center() + QPointF(6.5 * std::cos(std::numbers::pi / 3), -6.5 * std::sin(std::numbers::pi / 3));
        p.setPen(Qt::NoPen);
        p.setBrush(meta);
        p.drawPolygon(QPolygonF{tip + QPointF(-4.5, -2.0), tip + QPointF(1.5, -4.0), tip + QPointF(0.5, 2.2)});
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onTap)
            onTap();
        else QWidget::keyPressEvent(event);
    }
};

// Each line holds the English text, a tab and the Chinese text. Blank lines, lines starting with
// "#" and lines without exactly one tab are skipped, and a file that can't be opened gives an
// empty list.
std::vector<Quote> loadQuotes() {
    std::vector<Quote> out;
    QFile file(QStringLiteral(":/controls/quotes.tsv"));
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 2) continue;
        // The columns follow the field order of Quote, en then zh. Trimming also drops the
        // carriage return of Windows line ends.
        out.push_back({parts[0].trimmed(), parts[1].trimmed()});
    }
    return out;
}

} // namespace

const std::vector<Quote>& builtInQuotes() {
    static const std::vector<Quote> quotes = loadQuotes();
    return quotes;
}

QuoteBanner::QuoteBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quote-banner"));
    // At least one, so that an empty list neither asks for a random number below zero choices nor
    // divides by zero.
    const int count = std::max<int>(1, int(builtInQuotes().size()));
    index_ = int(QRandomGenerator::global()->bounded(count)) % count;
    zh_ = new MarqueeLine(QStringLiteral("quote.zh"), {}, fontOf(sansFamilies(), 13.5), {}, this);
    en_ = new MarqueeLine(QStringLiteral("quote.en"), {}, fontOf(sansFamilies(), 12), {}, this);
    auto* column = new QVBoxLayout(this);
    // The side margins of 36 leave room for the button, which takes 28 plus a gap of 4 and is
    // placed by resizeEvent, not by this layout.
    column->setContentsMargins(36, 8, 36, 8);
    column->setSpacing(2);
    column->addWidget(zh_);
    column->addWidget(en_);
    auto* button = new RefreshButton(this);
    button->onTap = [this] { showAnother(); };
    refresh_ = button;
    // Comes last, since refresh uses both lines and the button.
    refresh();
}

void QuoteBanner::setIndex(int index) {
    const int count = std::max<int>(1, int(builtInQuotes().size()));
    // Wraps any index into the list, negative ones too: with 10 quotes, -1 becomes 9 and 23
    // becomes 3.
    index_ = ((index % count) + count) % count;
    refresh();
}

void QuoteBanner::showAnother() {
    const int count = int(builtInQuotes().size());
    if (count < 2) return;
    // The step r + 1 runs from 1 to count - 1, so it can't come back to the same quote. With 5
    // quotes and index 3, the results are 4, 0, 1 and 2.
    const int r = int(QRandomGenerator::global()->bounded(count - 1));
    setIndex((index_ + r + 1) % count);
}

void QuoteBanner::refresh() {
    const AppLocalizations& l10n = l10nOf(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    refresh_->setToolTip(l10n.quoteRefresh());
    const auto& quotes = builtInQuotes();
    const Quote quote = quotes.empty() ? Quote{} : quotes[std::size_t(index_)];
    const bool english = l10n.isEnglish();
    zh_->setStyle(fontOf(sansFamilies(), 13.5), t.ink);
    en_->setStyle(fontOf(sansFamilies(), 12), t.meta);
    zh_->setText(quote.zh);
    en_->setText(quote.en);
    zh_->setVisible(!english);
    en_->setVisible(true);
}

void QuoteBanner::resizeEvent(QResizeEvent*) {
    refresh_->move(width() - refresh_->width() - 4, (height() - refresh_->height()) / 2);
    // Keeps the button above the text lines, its siblings.
    refresh_->raise();
}

void QuoteBanner::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ParentChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace zp
