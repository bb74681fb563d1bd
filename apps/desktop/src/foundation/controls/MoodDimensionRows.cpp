/*
 * Builds the title and count line of a mood group and the row on which one dimension is scored
 * from 0 to 10. A tap on a chip or on the clear button just runs the callback given to the row's
 * constructor; the owner then passes the new state back through setValues, which marks the chips
 * and shows the value. setValues keeps copies of what it is given and ends in relabel, which also
 * runs by itself on a language change and so needs nothing from the owner. The free functions make
 * the localised texts that relabel puts into the labels.
 */
#include "apps/desktop/src/foundation/controls/MoodDimensionRows.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "core_domain/EnumTraits.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zp {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

QString moodDimensionLabel(const MoodDimensionDef& def, const AppLocalizations& l10n) {
    // An empty text from the tables counts as missing, so a translation that is present but blank
    // also gives way to the definition's name.
    const QString text = l10n.moodDimensionLabelOf(qs(def.key));
    return text.isEmpty() ? qs(def.name) : text;
}

QString moodDimensionDesc(const MoodDimensionDef& def, const AppLocalizations& l10n) {
    const QString text = l10n.moodDimensionDescOf(qs(def.key));
    return text.isEmpty() ? qs(def.hint) : text;
}

QString moodLegacyLabel(MoodDimension dimension, const AppLocalizations& l10n) {
    // Passing data and size together means the name needs no terminating null.
    return l10n.moodStoredScoreLabelOf(QString::fromUtf8(name(dimension).data(), qsizetype(name(dimension).size())));
}

// The items follow the order of def.supporting, not that of the scores map. A stored 0 is printed
// as "0"; the unrated text appears just where the map has no entry for that dimension.
QString moodEvidenceLine(const MoodDimensionDef& def, const MoodScores& scores, const AppLocalizations& l10n) {
    if (def.supporting.empty()) return {};
    QStringList items;
    for (MoodDimension d : def.supporting) {
        auto it = scores.find(d);
        items << moodLegacyLabel(d, l10n) + QLatin1Char(' ') +
                     (it == scores.end() ? l10n.moodUnrated() : QString::number(it->second));
    }
    return l10n.moodEvidencePrefix() + items.join(QStringLiteral(" · "));
}

// Both lines get their text in relabel, through setValues, since the constructor has no title or
// counts yet.
MoodGroupHeader::MoodGroupHeader(QWidget* parent) : QWidget(parent) {
    auto* row = new FlowLayout(this, 8, 2);
    row->setContentsMargins(0, 10, 0, 2);
    titleLine_ = reviewLabel(QStringLiteral("mood-group-title"), &ThemeTokens::ink,
                             textSizeOf(this, &AppTextTheme::titleSmall, 13), this, QFont::Bold);
    countLine_ = reviewLabel(QStringLiteral("mood-group-count"), &ThemeTokens::meta,
                             textSizeOf(this, &AppTextTheme::labelSmall, 12), this);
    row->addWidget(titleLine_);
    row->addWidget(countLine_);
}

void MoodGroupHeader::setValues(const QString& title, MoodPeriod period, int rated, int items) {
    title_ = title;
    period_ = period;
    rated_ = rated;
    items_ = items;
    relabel();
}

QString MoodGroupHeader::titleText() const { return titleLine_->text(); }
QString MoodGroupHeader::countText() const { return countLine_->text(); }

void MoodGroupHeader::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    titleLine_->setText(l10n.moodGroupTitle(title_, period_ == MoodPeriod::day));
    // The counts go in as items first and rated second, the reverse of their order in setValues.
    // Both are plain ints, so swapping them would still compile.
    countLine_->setText(l10n.moodGroupCount(items_, rated_));
}

void MoodGroupHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

MoodDimensionRow::MoodDimensionRow(MoodDimensionDef def, std::function<void(int)> onScore,
                                   std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), def_(std::move(def)) {
    // def has been moved from by now, so the key is read from def_. It prefixes the object names
    // of the row's main parts, for example "mood-dim-" plus the key plus "-score-7" for one chip.
    const QString key = QStringLiteral("mood-dim-") + qs(def_.key);
    setObjectName(key);
    const double small = textSizeOf(this, &AppTextTheme::bodySmall, 13);
    const double labelSize = textSizeOf(this, &AppTextTheme::labelSmall, 12);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    label_ = reviewLabel(key + QStringLiteral("-label"), &ThemeTokens::meta, small, this);
    // The label, value and clear columns are fixed at 92, 34 and 30 pixels so that they line up
    // from row to row. With no spacing, a row 500 pixels wide leaves 500 - 156 = 344 for the
    // chips.
    label_->setFixedWidth(92);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(label_, 0, Qt::AlignTop);

    auto* chipBox = new QWidget(this);
    auto* flow = new FlowLayout(chipBox, 4, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    // Eleven chips are made in ascending order, so the index into chips_ equals the score;
    // setValues relies on that.
    for (int n = 0; n <= 10; ++n) {
        auto* chip = new ChipButton({QString::number(n), QString::number(n)}, chipBox);
        chip->setObjectName(key + QStringLiteral("-score-") + QString::number(n));
        // n is captured by value, giving each chip its own number, and each connection holds its
        // own copy of onScore. The callback must not be empty, as calling an empty std::function
        // throws.
        connect(chip, &ChipButton::tapped, this, [onScore, n] { onScore(n); });
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
    chipBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(chipBox, 1);

    value_ = reviewLabel(key + QStringLiteral("-value"), &ThemeTokens::ink, small, this);
    value_->setFixedWidth(34);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(value_, 0, Qt::AlignTop);

    auto* clearSlot = new QWidget(this);
    // The slot keeps its width when the button inside it is hidden, so the chips do not shift or
    // wrap differently when a score is set or cleared. The 4-pixel margin and the 24-pixel button
    // fit within the 30.
    clearSlot->setFixedWidth(30);
    auto* slotLayout = new QHBoxLayout(clearSlot);
    slotLayout->setContentsMargins(4, 0, 0, 0);
    clear_ = new QToolButton(clearSlot);
    clear_->setObjectName(key + QStringLiteral("-clear"));
    clear_->setAutoRaise(true);
    clear_->setText(QStringLiteral("✕"));
    clear_->setFont(shellFont(this, ShellFace::ui, 14));
    clear_->setFixedSize(24, 24);
    connect(clear_, &QToolButton::clicked, this, [onClear] { onClear(); });
    slotLayout->addWidget(clear_);
    line->addWidget(clearSlot, 0, Qt::AlignTop);
    column->addLayout(line);

    desc_ = reviewLabel(key + QStringLiteral("-desc"), &ThemeTokens::meta, labelSize, this);
    desc_->setWordWrap(true);
    column->addWidget(desc_);
    // evidence_ stays null for a dimension without supporting scores, which is why relabel tests
    // it before use.
    if (!def_.supporting.empty()) {
        evidence_ = reviewLabel(QStringLiteral("mood-supporting-") + qs(def_.key), &ThemeTokens::meta, labelSize, this);
        evidence_->setWordWrap(true);
        column->addWidget(evidence_);
    }
    // Starts the row as unrated. This has to come last, because setValues and relabel use the
    // labels, chips and clear button created above.
    setValues(std::nullopt, {});
}

// The tests on score ask whether there is one, not whether it is non-zero. With 0 the first chip
// is selected, the value reads "0" in bold accent ink and the clear button shows; with nullopt no
// chip is selected, the value is a dash and the button is hidden.
void MoodDimensionRow::setValues(std::optional<int> score, const MoodScores& scores) {
    score_ = score;
    scores_ = scores;
    // The presence test comes first because reading an empty optional is undefined.
    for (int n = 0; n <= 10; ++n) chips_[std::size_t(n)]->setSelected(score && *score == n);
    label_->setColour(score ? &ThemeTokens::ink : &ThemeTokens::meta);
    const double small = textSizeOf(this, &AppTextTheme::bodySmall, 13);
    // The font is built anew on each call, since its weight depends on whether there is a score.
    value_->setFont(shellFont(this, ShellFace::ui, small, score ? QFont::Bold : QFont::Normal));
    value_->setColour(score && *score == 0 ? &ThemeTokens::accentInk : &ThemeTokens::ink);
    value_->setText(score ? QString::number(*score) : QStringLiteral("—"));
    clear_->setVisible(score.has_value());
    relabel();
}

// Takes its input from def_ and scores_ alone, so it can run at any time after construction. The
// label's text has to be set before its height is worked out, because a translation may wrap to a
// different number of lines.
void MoodDimensionRow::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    label_->setText(moodDimensionLabel(def_, l10n));
    // Long names wrap inside the fixed column; measured with the text's own line boxes.
    const QRect box = QFontMetrics(label_->font()).boundingRect(QRect(0, 0, 92, 100000), Qt::TextWordWrap,
                                                                label_->text());
    // The larger of two measurements wins: the label's own height at 92 pixels, and the wrapped
    // text's box plus 2 pixels of slack. If the label reports 32 and the box is 34 high, the
    // height becomes 36. The 92 must match the fixed width set in the constructor.
    label_->setFixedHeight(std::max(label_->heightForWidth(92), box.height() + 2));
    desc_->setText(moodDimensionDesc(def_, l10n));
    clear_->setToolTip(l10n.moodClearDimension());
    clear_->setAccessibleName(l10n.moodClearDimension());
    if (evidence_) evidence_->setText(moodEvidenceLine(def_, scores_, l10n));
}

void MoodDimensionRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
