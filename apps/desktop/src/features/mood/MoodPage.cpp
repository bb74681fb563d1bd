/*
 * Shows the mood scores of a day as cards, with a rated count and an average, and below them the
 * daily and weekly trends. MoodPage builds its widgets once; refresh() then reads the day log and
 * the history, switches parts on or off and hands the values down, and relabel() fills in the
 * texts. Each MoodCurveSection rebuilds its own content for loading, error or data. Colours are
 * read from the theme while painting, so the custom-drawn parts need no rebuild when it changes.
 */
#include "apps/desktop/src/features/mood/MoodPage.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/mood/MoodCurvesPainter.h"
#include "apps/desktop/src/state/CalendarProviders.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/MoodDimensionRows.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zp {

namespace {

// Used for both listening and reading, so that both name the same history provider.
constexpr int historyDays = 30;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The page's secondary text: meta, 12 px, line height 1.5.
ShellLabel* metaLabel(const QString& key, QWidget* parent) {
    auto* label = reviewLabel(key, &ThemeTokens::meta, 12, parent);
    label->setLineHeight(1.5);
    label->setWordWrap(true);
    return label;
}

// A 3 by 12 px accent bar and a title in ink2.
QWidget* groupHeader(ShellLabel*& title, QWidget* parent) {
    class Bar : public QWidget {
    public:
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ThemeTokens::of(this).accentLine); }
    };
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 4);
    row->setSpacing(6);
    auto* bar = new Bar(box);
    bar->setFixedSize(3, 12);
    // Created without text and handed back through the reference, so the owner can set the title
    // again when the language changes.
    title = reviewLabel(QString(), &ThemeTokens::ink2, 13, box, QFont::Medium);
    row->addWidget(bar);
    row->addWidget(title);
    row->addStretch(1);
    return box;
}

class CurveChart : public QWidget {
public:
    CurveChart(MoodPeriod period, std::vector<MoodDimensionPoint> points, QWidget* parent)
        : QWidget(parent), period_(period), points_(std::move(points)) {}
    MoodCurvesPainter painter() const {
        const ThemeTokens& t = ThemeTokens::of(this);
        // l10nOf() is called with a non-const widget, hence the cast in this const method.
        return MoodCurvesPainter(moodSeriesFor(period_, points_, l10nOf(const_cast<CurveChart*>(this)), t),
                                 t.lineSoft, t.line);
    }

protected:
    // Built afresh on every paint, so a theme switch recolours the lines.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        painter().paint(p, size());
    }

private:
    MoodPeriod period_;
    std::vector<MoodDimensionPoint> points_;
};

class LegendSwatch : public QWidget {
public:
    LegendSwatch(std::string key, QWidget* parent) : QWidget(parent), key_(std::move(key)) {
        setFixedSize(10, 3);
    }
    void paintEvent(QPaintEvent*) override {
        const auto palette = moodCurvePalette(ThemeTokens::of(this));
        // Uses the same palette and the same fallback as moodSeriesFor(), so a swatch matches its
        // line in the chart.
        auto it = palette.find(key_);
        QPainter(this).fillRect(rect(), it == palette.end() ? ThemeTokens::of(this).accentLine : it->second);
    }

private:
    std::string key_;
};

} // namespace

// Builds a card of fixed width: label and score in one line, then the dots, then the description.
// Texts are left empty until relabel(), which also sets their heights.
MoodDimensionCard::MoodDimensionCard(MoodDimensionDef def, QWidget* parent) : QWidget(parent), def_(std::move(def)) {
    setObjectName(QStringLiteral("mood-page-dim-") + qs(def_.key));
    setFixedWidth(190);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    label_ = reviewLabel(QString(), &ThemeTokens::ink, 13, this);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The key is derived from the card's object name, so setObjectName() has to run first.
    score_label_ = reviewLabel(objectName() + QStringLiteral("-score"), &ThemeTokens::faint, 13, this);
    score_label_->setFont(monoFont(13));
    score_label_->setFixedWidth(30);
    score_label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(label_, 1, Qt::AlignTop);
    line->addWidget(score_label_, 0, Qt::AlignTop);
    column->addLayout(line);
    // An empty widget that only reserves 8 px of height in the layout; the card's paintEvent()
    // draws the dots at its position.
    dots_ = new QWidget(this);
    dots_->setFixedHeight(8);
    column->addWidget(dots_);
    desc_ = reviewLabel(QString(), &ThemeTokens::meta, 12, this);
    desc_->setWordWrap(true);
    desc_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(desc_);
    setScore(std::nullopt);
    relabel();
}

// No score and a score of 0 look different: the first gives a faint dash, the second an
// accent-coloured 0, though neither lights a dot.
void MoodDimensionCard::setScore(std::optional<int> score) {
    score_ = score;
    score_label_->setText(score ? QString::number(*score) : QStringLiteral("—"));
    score_label_->setColour(score ? &ThemeTokens::accentLine : &ThemeTokens::faint);
    // The dots are painted by the card itself, so changing the label is not enough to refresh
    // them.
    update();
}

// Clamped to the five dots there are: a score of 7 lights five and a negative one lights none.
int MoodDimensionCard::litDots() const { return score_ ? std::clamp(*score_, 0, 5) : 0; }
QString MoodDimensionCard::scoreText() const { return score_label_->text(); }

// Wrapped text makes the height depend on the width, so it is asked for at the fixed 190 px.
QSize MoodDimensionCard::sizeHint() const {
    const int h = layout()->hasHeightForWidth() ? layout()->heightForWidth(190) : layout()->sizeHint().height();
    return {190, h};
}

void MoodDimensionCard::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.fillRect(rect(), t.paper);
    p.setPen(QPen(t.lineStrong, 1));
    // The half-pixel inset puts the 1 px outline on whole pixels and keeps it inside the card.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPoint origin = dots_->geometry().topLeft();
    for (int i = 1; i <= 5; ++i) {
        p.setBrush(i <= litDots() ? t.accentLine : t.line);
        // The step of 14 px is an 8 px dot plus a 6 px gap, so the fifth dot covers 56 to 64 px
        // from the origin.
        p.drawEllipse(QRectF(origin.x() + (i - 1) * 14, origin.y(), 8, 8));
    }
}

void MoodDimensionCard::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    label_->setText(moodDimensionLabel(def_, l10n));
    desc_->setText(moodDimensionDesc(def_, l10n));
    // The card's width is fixed, so the wrapped texts' heights are known here.
    const int inner = 190 - 20;
    // Measured with the text's own line boxes: CJK fallback glyphs stand taller than the face's lines.
    auto fit = [](ShellLabel* label, int width) {
        const QRect box = QFontMetrics(label->font()).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                                                   label->text());
        // Takes the larger of the label's own wrapped height and the measured box, so neither way
        // of measuring can cut off the last line.
        label->setFixedHeight(std::max(label->heightForWidth(width), box.height() + 2));
    };
    // The label shares its line with the 30 px score and a 6 px gap, which leaves 134 of the 170
    // px inside the margins. The description gets all 170.
    fit(label_, inner - 30 - 6);
    fit(desc_, inner);
    // The new text may change the card's height, so the surrounding flow layout has to place the
    // cards again.
    updateGeometry();
}

void MoodDimensionCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

MoodCurveSection::MoodCurveSection(MoodPeriod period, QString baseKey, QWidget* parent)
    : QWidget(parent), period_(period), baseKey_(std::move(baseKey)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(groupHeader(title_, this));
}

void MoodCurveSection::setTitle(const QString& title) { title_->setText(title); }

// The three show methods store their state and rebuild at once. The state is kept so that a
// language change can tell whether there is anything to build again.
void MoodCurveSection::showLoading() {
    state_ = State::loading;
    rebuild();
}
void MoodCurveSection::showError(const QString& text) {
    state_ = State::error;
    error_ = text;
    rebuild();
}
void MoodCurveSection::showPoints(const std::vector<MoodDimensionPoint>& points) {
    state_ = State::data;
    points_ = points;
    rebuild();
}

// Replaces everything below the header. Deleting the old content also removes it from column_, and
// the new one is appended, so the header stays on top.
void MoodCurveSection::rebuild() {
    delete content_;
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column_->addWidget(content_);
    const AppLocalizations& l10n = l10nOf(this);
    if (state_ == State::loading) {
        column->addWidget(thinProgressBar(content_));
        return;
    }
    if (state_ == State::error) {
        column->addWidget(metaLabel(baseKey_ + QStringLiteral("-error"), content_));
        static_cast<ShellLabel*>(column->itemAt(0)->widget())->setText(error_);
        return;
    }
    // Points without a single rating get the same note as no points at all. Passing this test also
    // means points_ is not empty, which the first and last dates below depend on.
    const bool any = std::any_of(points_.begin(), points_.end(), [](const auto& p) { return p.rated(); });
    if (!any) {
        auto* empty = metaLabel(baseKey_ + QStringLiteral("-empty"), content_);
        empty->setText(l10n.moodPageEmpty());
        column->addWidget(empty);
        return;
    }
    auto* legend = new QWidget(content_);
    auto* flow = new FlowLayout(legend, 12, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // Walks the table with the same filter as moodSeriesFor(), so legend entries and lines come in
    // the same order.
    for (const MoodDimensionDef& def : MoodDimensionDef::all()) {
        if (def.period != period_) continue;
        auto* entry = new QWidget(legend);
        entry->setObjectName(QStringLiteral("mood-page-legend-") + qs(def.key));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new LegendSwatch(def.key, entry), 0, Qt::AlignVCenter);
        auto* label = reviewLabel(QString(), &ThemeTokens::meta, 11, entry);
        label->setFont(monoFont(11));
        label->setText(moodDimensionLabel(def, l10n));
        row->addWidget(label);
        flow->addWidget(entry);
    }
    column->addWidget(legend);

    auto* chartLine = new QWidget(content_);
    // The chart insets its plot by 4 px, which leaves 124 px for the scale: a score of 10 sits at
    // y 4, 5 at y 66 and 0 at y 128.
    chartLine->setFixedHeight(132);
    auto* row = new QHBoxLayout(chartLine);
    row->setContentsMargins(0, 0, 0, 0);
    auto* axis = new QWidget(chartLine);
    axis->setObjectName(baseKey_ + QStringLiteral("-yaxis"));
    axis->setFixedWidth(24);
    auto* axisColumn = new QVBoxLayout(axis);
    axisColumn->setContentsMargins(0, 0, 0, 0);
    for (const char* text : {"10", "5", "0"}) {
        // A stretch before every label but the first spreads them to the top, middle and bottom,
        // beside the three grid lines.
        if (QLatin1String(text) != QLatin1String("10")) axisColumn->addStretch(1);
        auto* label = reviewLabel(QString(), &ThemeTokens::meta, 11, axis);
        label->setFont(monoFont(11));
        label->setText(QLatin1String(text));
        axisColumn->addWidget(label);
    }
    row->addWidget(axis);
    auto* chart = new CurveChart(period_, points_, chartLine);
    chart->setObjectName(baseKey_);
    row->addWidget(chart, 1);
    column->addWidget(chartLine);

    auto* dates = new QHBoxLayout;
    // Clears the 24 px axis column, so the first date starts under the chart and not under the
    // axis numbers.
    dates->addSpacing(28);
    auto date = [&](const QString& key, const std::string& text) {
        auto* label = reviewLabel(key, &ThemeTokens::meta, 11, content_);
        label->setFont(monoFont(11));
        label->setText(qs(text));
        return label;
    };
    dates->addWidget(date(baseKey_ + QStringLiteral("-x-first"), points_.front().date));
    dates->addStretch(1);
    dates->addWidget(date(baseKey_ + QStringLiteral("-x-last"), points_.back().date));
    column->addLayout(dates);
}

void MoodCurveSection::changeEvent(QEvent* event) {
    // Only the data state holds texts looked up here. The error text comes ready-made from the
    // caller, and the progress bar has none.
    if (event->type() == QEvent::LanguageChange && state_ == State::data) rebuild();
    QWidget::changeEvent(event);
}

// Creates every part up front, and refresh() then decides what is visible. The listeners are
// registered before the first refresh().
MoodPage::MoodPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("mood-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = reviewLabel(QStringLiteral("shell-page-title"), &ThemeTokens::ink, 22, this, QFont::DemiBold);
    title_->setFont(shellFont(this, ShellFace::display, textSizeOf(this, &AppTextTheme::titleLarge, 22), QFont::DemiBold));
    column->addWidget(title_);
    loading_ = thinProgressBar(this);
    error_ = reviewLabel(QStringLiteral("mood-page-error"), &ThemeTokens::accentInk, 13, this);
    error_->setWordWrap(true);
    empty_ = metaLabel(QStringLiteral("mood-page-empty"), this);
    column->addWidget(loading_);
    column->addWidget(error_);
    column->addWidget(empty_);

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    // Adds a header and one card for each dimension of the period. Cards are appended to cards_ in
    // the order they are made, which refresh() relies on.
    auto grid = [&](MoodPeriod period, ShellLabel*& header) {
        body->addWidget(groupHeader(header, body_));
        auto* box = new QWidget(body_);
        auto* flow = new FlowLayout(box, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setItemsAtTop(true);
        for (const MoodDimensionDef& def : MoodDimensionDef::all()) {
            if (def.period != period) continue;
            auto* card = new MoodDimensionCard(def, box);
            flow->addWidget(card);
            cards_.push_back(card);
        }
        body->addWidget(box);
    };
    grid(MoodPeriod::day, dailyHeader_);
    grid(MoodPeriod::week, weeklyHeader_);
    auto* counts = new QHBoxLayout;
    rated_ = metaLabel(QStringLiteral("mood-page-rated-count"), body_);
    rated_->setWordWrap(false);
    average_ = reviewLabel(QStringLiteral("mood-page-average"), &ThemeTokens::meta, 12, body_);
    average_->setFont(monoFont(12));
    counts->addWidget(rated_);
    counts->addStretch(1);
    counts->addWidget(average_);
    body->addSpacing(6);
    body->addLayout(counts);
    column->addWidget(body_);

    // Children of the page and not of body_, so the trends stay visible on a day that has no log
    // row.
    daily_ = new MoodCurveSection(MoodPeriod::day, QStringLiteral("mood-page-curve-daily"), this);
    weekly_ = new MoodCurveSection(MoodPeriod::week, QStringLiteral("mood-page-curve-weekly"), this);
    column->addWidget(daily_);
    column->addWidget(weekly_);
    column->addStretch(1);

    container_.listen(dayLogProvider, this, [this] { refresh(); });
    container_.listen(moodDimensionHistoryProvider(historyDays), this, [this] { refresh(); });
    refresh();
}

// Reads both providers again whichever of them changed. The day log and the history are handled
// separately, so one can show an error while the other shows data.
void MoodPage::refresh() {
    const auto log = container_.read(dayLogProvider);
    loading_->setVisible(log.isLoading());
    error_->setVisible(log.hasError());
    if (log.hasError()) error_->setText(log.errorText());
    // A loaded log can still hold no row for the day. That case shows the empty note and hides the
    // cards, while a log without data shows neither.
    const bool haveRow = log.hasData() && log.value().has_value();
    empty_->setVisible(log.hasData() && !haveRow);
    body_->setVisible(haveRow);
    if (haveRow) {
        const MoodSummary summary = container_.read(moodProvider(*log.value()));
        for (std::size_t i = 0; i < cards_.size(); ++i) {
            // Card i belongs to table entry i only as long as the table lists the day dimensions
            // before the week dimensions, the order in which the cards were made.
            const MoodDimensionDef& def = MoodDimensionDef::all()[i];
            auto it = summary.scores.find(def.primary);
            // A dimension missing from the summary clears its card, so no score from an earlier
            // day stays behind.
            cards_[i]->setScore(it == summary.scores.end() ? std::nullopt : std::optional<int>(it->second));
        }
        // Counted as dimensions, as the Today card does, so older supporting scores never
        // push the count past five.
        MoodColumns columns;
        for (const auto& [dimension, score] : summary.scores) columns[std::string(column(dimension))] = score;
        // Kept for relabel(), which can then redo the count and the average after a language
        // change without reading the log again. It is not updated when there is no row, but body_,
        // which holds both figures, is hidden then.
        shown_ = scoreMoodDimensions(columns);
    }
    const auto history = container_.read(moodDimensionHistoryProvider(historyDays));
    // Data is tested first, so a history that has data is drawn whatever else it reports.
    if (history.hasData()) {
        daily_->showPoints(history.value().dailyPoints);
        weekly_->showPoints(history.value().weeklyPoints);
    } else if (history.hasError()) {
        daily_->showError(history.errorText());
        weekly_->showError(history.errorText());
    } else {
        daily_->showLoading();
        weekly_->showLoading();
    }
    // Must come last, because the count and the average are worked out from the shown_ value set
    // above.
    relabel();
}

void MoodPage::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    title_->setText(l10n.moodTitle());
    empty_->setText(l10n.moodPageEmpty());
    dailyHeader_->setText(l10n.moodPageDaily());
    weeklyHeader_->setText(l10n.moodPageWeekly());
    daily_->setTitle(l10n.moodPageDailyTrend());
    weekly_->setTitle(l10n.moodPageWeeklyTrend());
    const int rated = shown_ ? ratedMoodDimensionCount(*shown_) : 0;
    const auto mean = shown_ ? meanMoodScore(*shown_) : std::nullopt;
    // Three rated dimensions read as 3/5 after the label.
    rated_->setText(l10n.moodPageRated() + QLatin1Char(' ') + QString::number(rated) + QStringLiteral("/5"));
    // One decimal is kept, so a mean of 3.67 reads 3.7. Without a mean a dash stands alone, with
    // no label.
    average_->setText(mean ? l10n.moodPageAverage() + QLatin1Char(' ') + QString::number(*mean, 'f', 1)
                           : QStringLiteral("—"));
}

void MoodPage::changeEvent(QEvent* event) {
    // Only the page's own texts are set here; the cards and the curve sections handle the same
    // event themselves.
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
