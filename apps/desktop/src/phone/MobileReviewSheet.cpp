/*
 * Shows a read-only brief above three text fields and keeps those fields in step with one day log
 * row. Two provider listeners feed it: one rebuilds the brief, the other passes the row to seed(),
 * which decides whether stored texts may replace what the fields hold. Typing starts a timer that
 * ends in persist(), and closing or destruction goes through flush() for a last write. seededId_
 * names the row the fields belong to, and saved_ holds the texts last known to be in it, so
 * typed() differing from saved_ means unsaved work.
 */
#include "apps/desktop/src/phone/MobileReviewSheet.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zp {

namespace {

// The 5 px dot in front of a brief line.
QWidget* dot(QWidget* parent) {
    // The circle spans y 6.5 to 11.5 in a mark 18 high, so its centre is at 9, half the height.
    // standupBlock() aligns the mark to the top, which keeps it beside the first line when a title
    // wraps.
    return mobile_ui::drawnMark({9, 18}, [](QPainter& p, const ThemeTokens& t) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accentLine);
        p.drawEllipse(QRectF(2, 6.5, 5, 5));
    }, parent);
}

// A quadrant wins over an A/B/C priority when an entry has both. With neither, the result is empty
// and standupBlock() adds no tag.
QString tagOf(const AppLocalizations& l, const StandupEntry& entry) {
    if (entry.quadrant) {
        switch (*entry.quadrant) {
        case Quadrant::q1: return l.standupTagQ1();
        case Quadrant::q2: return l.standupTagQ2();
        case Quadrant::q3: return l.standupTagQ3();
        case Quadrant::q4: return l.standupTagQ4();
        }
    }
    if (entry.priorityAbc) {
        switch (*entry.priorityAbc) {
        case PriorityAbc::a: return QStringLiteral("A");
        case PriorityAbc::b: return QStringLiteral("B");
        case PriorityAbc::c: return QStringLiteral("C");
        }
    }
    return {};
}

QLabel* miniTag(const QString& text, const QString& key, QWidget* parent) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* tag = mobile_ui::label(text, 11, t.accentInk, parent, key);
    tag->setWordWrap(false);
    mobile_ui::followTheme(tag, [](QWidget* w, const ThemeTokens& tokens) {
        QColor fill = tokens.accentLine;
        fill.setAlphaF(0.12);
        // HexArgb keeps the alpha in the colour string; the default form of name() drops it and
        // the tag would be filled solid.
        w->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 1px 6px; }")
                             .arg(fill.name(QColor::HexArgb)));
    });
    return tag;
}

// lines is borrowed: it points into the brief held by rebuildStandup() and is read only while
// standupBlock() runs. No widget or callback may keep it.
struct Block {
    mobile_ui::MobileIcon icon;
    QString key;
    QString title;
    const std::vector<StandupEntry>* lines;
    QString empty;
};

QWidget* standupBlock(const AppLocalizations& l, const Block& block, QWidget* parent) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(block.key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto* head = mobile_ui::label(l.standupBlockTitle(block.title, static_cast<int>(block.lines->size())), 13, t.ink,
                                  box, block.key + QStringLiteral("-title"));
    head->setFont(mobile_ui::font(head, sansFamilies(), 13, QFont::DemiBold));
    auto* headRow = new QHBoxLayout;
    headRow->setSpacing(6);
    auto* mark = mobile_ui::icon(block.icon, 14, &ThemeTokens::accentLine, box);
    mark->setObjectName(block.key + QStringLiteral("-icon"));
    headRow->addWidget(mark, 0, Qt::AlignVCenter);
    headRow->addWidget(head, 1);
    column->addLayout(headRow);
    if (block.lines->empty()) {
        auto* empty = mobile_ui::label(block.empty, 11, t.meta, box, block.key + QStringLiteral("-empty"));
        empty->setContentsMargins(18, 0, 0, 0);
        column->addWidget(empty);
        return box;
    }
    int index = 0;
    for (const auto& entry : *block.lines) {
        // Names count from 0 within the block: the first blocker is "mobile-review-blockers-0",
        // with "-detail" and "-tag" added for its parts.
        const QString key = block.key + QStringLiteral("-") + QString::number(index++);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(dot(box), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(mobile_ui::label(QString::fromStdString(entry.title), 13, t.ink, box, key));
        QString detail = QString::fromStdString(entry.detail);
        // A carried-over entry whose detail is empty or only spaces gets a standard text instead.
        // Entries from other sources with an empty detail get no second line.
        if (entry.source == StandupSource::carriedOver && detail.trimmed().isEmpty()) detail = l.standupNotClosed();
        if (!detail.isEmpty()) texts->addWidget(mobile_ui::label(detail, 11, t.meta, box, key + QStringLiteral("-detail")));
        row->addLayout(texts, 1);
        const QString tag = tagOf(l, entry);
        if (!tag.isEmpty()) row->addWidget(miniTag(tag, key + QStringLiteral("-tag"), box), 0, Qt::AlignTop);
        column->addLayout(row);
    }
    return box;
}

QProgressBar* thinBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An equal minimum and maximum of 0 puts QProgressBar into its busy state, which suits a wait
    // of unknown length.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    mobile_ui::followTheme(bar, [](QWidget* w, const ThemeTokens& t) {
        QPalette colours = w->palette();
        colours.setColor(QPalette::Highlight, t.accentLine);
        w->setPalette(colours);
    });
    return bar;
}

} // namespace

MobileReviewSheet::MobileReviewSheet(ProviderContainer& container, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-review-sheet"), L10nScope::of(parent).mobileReviewSheetTitle(), parent),
      container_(container), timer_(makeUiTimer(this)) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    titleLabel()->setObjectName(QStringLiteral("mobile-review-title"));
    standupLayout_ = new QVBoxLayout;
    standupLayout_->setContentsMargins(0, 0, 0, 0);
    body()->addLayout(standupLayout_);

    reviewState_ = mobile_ui::label({}, 12, t.meta, this, QStringLiteral("mobile-review-state"));
    body()->addWidget(reviewState_);
    reviewBox_ = new QWidget(this);
    auto* column = new QVBoxLayout(reviewBox_);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(6);
    auto* heading = mobile_ui::label(l.reviewTitle(), 15, t.ink, reviewBox_, QStringLiteral("mobile-review-write-title"));
    heading->setFont(mobile_ui::font(heading, sansFamilies(), 15, QFont::DemiBold));
    column->addWidget(heading);
    // The index ties everything together: 0 is learning, 1 is good, 2 is improve. setFields() and
    // typed() use the same order, so moving an entry here alone would store texts under the wrong
    // heading.
    const std::array<std::pair<QString, QString>, 3> texts{{{l.reviewLearningLabel(), l.reviewLearningHint()},
                                                            {l.reviewGoodLabel(), l.reviewGoodHint()},
                                                            {l.reviewImproveLabel(), l.reviewImproveHint()}}};
    const mobile_ui::MobileIcon icons[] = {mobile_ui::MobileIcon::lightbulb, mobile_ui::MobileIcon::thumbUp,
                                           mobile_ui::MobileIcon::trendingUp};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        auto* labelRow = new QHBoxLayout;
        labelRow->setSpacing(6);
        auto* mark = mobile_ui::icon(icons[i], 16, &ThemeTokens::meta, reviewBox_);
        mark->setObjectName(QStringLiteral("mobile-review-field-%1-icon").arg(i));
        labelRow->addWidget(mark, 0, Qt::AlignVCenter);
        labelRow->addWidget(mobile_ui::label(texts[i].first, 12, t.ink2, reviewBox_), 1);
        column->addLayout(labelRow);
        auto* field = new QPlainTextEdit(reviewBox_);
        field->setObjectName(QStringLiteral("mobile-review-field-") + QString::number(i));
        field->setPlaceholderText(texts[i].second);
        field->setTabChangesFocus(true);
        mobile_ui::followFieldColours(field);
        // A field is one to three lines high plus 14 px: a line spacing of 16 gives 30 to 62 px,
        // and longer text scrolls inside it.
        const int line = field->fontMetrics().lineSpacing();
        field->setMinimumHeight(line + 14);
        field->setMaximumHeight(line * 3 + 14);
        connect(field, &QPlainTextEdit::textChanged, this, [this] {
            if (!seeding_) scheduleSave();
        });
        column->addWidget(field);
        fields_[i] = field;
    }
    error_ = mobile_ui::label({}, 12, t.accentInk, reviewBox_, QStringLiteral("mobile-review-error"));
    error_->hide();
    column->addWidget(error_);
    body()->addWidget(reviewBox_);

    connect(timer_, &UiTimer::timeout, this, [this] { persist(pendingId_, this); });
    container_.listen(mobileStandupBriefProvider, this, [this] { rebuildStandup(); });
    container_.listen(mobileDayLogProvider, this, [this] { showDayLog(); });
    // Both parts are filled once by hand, so the sheet has content from the start and does not
    // depend on a later change of the providers.
    rebuildStandup();
    showDayLog();
}

// After a normal close flushed_ is already set and nothing is written twice. The null context
// makes persist() take the logged path, which needs no widget to report to. The fields can still
// be read here, since QWidget deletes its children only after this body.
MobileReviewSheet::~MobileReviewSheet() {
    // Gone without being closed (its window went away): the typed text is still saved.
    if (!flushed_) flush(nullptr);
}

void MobileReviewSheet::done(int result) {
    // Runs before the base call, which hides the sheet and may schedule its deletion. The parent
    // serves as context because it outlasts the sheet.
    if (!flushed_) flush(parentWidget());
    MobileSheet::done(result);
}

void MobileReviewSheet::flush(QWidget* context) {
    flushed_ = true;
    // Must be read before stop(), which makes the timer inactive.
    const bool pending = timer_->isActive();
    timer_->stop();
    if (!seededId_) return;
    // With a save still waiting, the text belongs to the row noted when it was typed. Otherwise
    // this retries an earlier failed save, or does nothing because persist() finds the texts equal
    // to saved_.
    persist(pending ? pendingId_ : *seededId_, context);
}

// Tests error, then missing data, then an empty brief, and returns at the first that applies; only
// a brief with entries reaches the three blocks.
void MobileReviewSheet::rebuildStandup() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const auto value = container_.read(mobileStandupBriefProvider);
    QWidget* part = mobile_ui::replaceBody(standup_, standupLayout_, this);
    part->setObjectName(QStringLiteral("mobile-review-standup"));
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (value.hasError()) {
        column->addWidget(mobile_ui::label(value.errorText(), 12, t.accentInk, part,
                                           QStringLiteral("mobile-review-standup-error")));
        return;
    }
    if (!value.hasData()) {
        column->addWidget(thinBar(part));
        return;
    }
    const StandupBrief brief = value.value();
    if (brief.isEmpty()) {
        column->addWidget(
            mobile_ui::label(l.standupAllEmpty(), 12, t.meta, part, QStringLiteral("mobile-review-standup-empty")));
        return;
    }
    auto* heading = mobile_ui::label(l.standupTitle(), 15, t.ink, part, QStringLiteral("mobile-review-standup-title"));
    heading->setFont(mobile_ui::font(heading, sansFamilies(), 15, QFont::DemiBold));
    column->addWidget(heading);
    const Block blocks[] = {
        {mobile_ui::MobileIcon::trophy, QStringLiteral("mobile-review-highlights"), l.standupHighlights(), &brief.highlights, l.standupHighlightsEmpty()},
        {mobile_ui::MobileIcon::checklistAdd, QStringLiteral("mobile-review-priorities"), l.standupPriorities(), &brief.priorities, l.standupPrioritiesEmpty()},
        {mobile_ui::MobileIcon::warning, QStringLiteral("mobile-review-blockers"), l.standupBlockers(), &brief.blockers, l.standupBlockersEmpty()},
    };
    for (const auto& block : blocks) column->addWidget(standupBlock(l, block, part));
}

void MobileReviewSheet::showDayLog() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    const auto value = container_.read(mobileDayLogProvider);
    // Data can be present and still hold no row, which gives its own message rather than the
    // loading text. Hiding the box leaves the fields, seededId_ and a running timer as they are,
    // so typed text can still be saved.
    if (value.hasError() || !value.hasData() || !value.value()) {
        reviewBox_->hide();
        reviewState_->show();
        if (value.hasError()) {
            reviewState_->setText(value.errorText());
            mobile_ui::setTextColor(reviewState_, t.accentInk);
        } else {
            reviewState_->setText(value.hasData() ? l.reviewNoDayLog() : l.mobileLoading());
            mobile_ui::setTextColor(reviewState_, t.meta);
        }
        return;
    }
    reviewState_->hide();
    reviewBox_->show();
    seed(*value.value());
}

void MobileReviewSheet::seed(const DayLogData& log) {
    const ReviewTexts stored{log.learning, log.good, log.improve};
    if (seededId_ && *seededId_ == log.id) {
        // The same row again (this sheet's own save, or a change from elsewhere): it replaces
        // the fields only while nothing typed is waiting to be saved.
        if (typed() != saved_) return;
        // setPlainText() resets the cursor and the undo history, so equal texts are left alone.
        if (stored != saved_) setFields(stored);
        saved_ = stored;
        return;
    }
    // Another day's row: what was typed for the old one goes there first.
    if (seededId_ && timer_->isActive()) {
        timer_->stop();
        // Has to come before the lines below: persist() reads the fields, which are about to be
        // overwritten, and compares them with saved_, which still describes the old row.
        persist(pendingId_, this);
    }
    seededId_ = log.id;
    saved_ = stored;
    setFields(stored);
}

void MobileReviewSheet::setFields(const ReviewTexts& texts) {
    // setPlainText() emits textChanged at once; the flag stops loaded texts from being taken for
    // typing and starting a save.
    seeding_ = true;
    fields_[0]->setPlainText(QString::fromStdString(texts.learning));
    fields_[1]->setPlainText(QString::fromStdString(texts.good));
    fields_[2]->setPlainText(QString::fromStdString(texts.improve));
    seeding_ = false;
}

ReviewTexts MobileReviewSheet::typed() const {
    return {fields_[0]->toPlainText().toStdString(), fields_[1]->toPlainText().toStdString(),
            fields_[2]->toPlainText().toStdString()};
}

// Each edit restarts the wait, so keystrokes at 0, 300 and 600 ms lead to one save at about 1300
// ms. pendingId_ fixes the target row at typing time. Before a row is seeded there is nowhere to
// save to.
void MobileReviewSheet::scheduleSave() {
    if (!seededId_) return;
    timer_->stop();
    pendingId_ = *seededId_;
    timer_->start(autosaveDelay);
}

bool MobileReviewSheet::persist(const std::string& id, QWidget* context) {
    const ReviewTexts texts = typed();
    // Having nothing to write counts as success. The three texts are compared and written
    // together, so a change in one field sends all three.
    if (texts == saved_ || id.empty()) return true;
    std::optional<QString> error;
    // The callback also copies the raw error out, so that the sheet's own error line can show it.
    GuardedAction action(QStringLiteral("mobile-review-save"), [&error](const AppLocalizations& al, const QString& e) {
        error = e;
        return al.mobileEntrySaveFailed(e);
    });
    auto write = [&] { container_.read(repositoriesProvider)->dayLog.saveReviewTexts(id, texts); };
    // Only the guarded path fills error; after a failure in runLogged() the message below is built
    // with an empty detail.
    const bool ok = context ? action.run(context, write) : runLogged(QStringLiteral("mobile-review-save"), write);
    if (ok) {
        // saved_ describes the seeded row only, so a write to another id must not change it.
        if (id == seededId_) saved_ = texts;
        error_->hide();
        return true;
    }
    // The typed text stays; the next keystroke or the closing tries again.
    error_->setText(L10nScope::of(this).mobileEntrySaveFailed(error.value_or(QString())));
    error_->show();
    return false;
}

} // namespace zp
