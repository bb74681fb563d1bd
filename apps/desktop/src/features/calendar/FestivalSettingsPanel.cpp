/*
 * Lets the user switch the built-in festivals on and off, one by one or all together, and shows
 * the next date of each. The rows are built once, in the constructor; after that refresh fills in
 * their switches and dates, and relabel their names. Both kinds of write follow one path: hide the
 * old error, store through writing_, invalidate the preferences and refresh. The switches thus
 * follow the stored set rather than the click.
 */
#include "apps/desktop/src/features/calendar/FestivalSettingsPanel.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "core_data/calendar/Festivals.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zp {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QPushButton* bulkButton(const QString& key, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(key);
    button->setMinimumHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

FestivalSettingsPanel::FestivalSettingsPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("festival-settings-panel"));
    const DensityMetrics& m = calendarMetricsOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    note_ = new CalendarNote(QStringLiteral("festival-settings-note"), m.bodySize, this);
    loading_ = thinProgressBar(this);
    error_ = selectableErrorLabel(QStringLiteral("festival-settings-load-error"), this);
    writeError_ = calendarLabel(QStringLiteral("festival-settings-error"), &ThemeTokens::accentInk, m.labelSize, this);
    writeError_->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{note_, loading_, error_, writeError_}) column->addWidget(w);

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* buttons = new QWidget(body_);
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    all_ = bulkButton(QStringLiteral("festival-select-all"), buttons);
    none_ = bulkButton(QStringLiteral("festival-select-none"), buttons);
    flow->addWidget(all_);
    flow->addWidget(none_);
    body->addWidget(buttons);
    body->addSpacing(8);
    // The layout follows the order of builtInFestivals, while rows_ is sorted by key, so walking
    // the map is not walking the panel from top to bottom.
    for (const FestivalDefinition& festival : builtInFestivals()) {
        Row row;
        row.row = new QWidget(body_);
        row.row->setObjectName(QStringLiteral("festival-row-") + qs(festival.key));
        row.row->setFixedHeight(34);
        auto* line = new QHBoxLayout(row.row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const std::string key = festival.key;
        // The callback holds its own copy of the key, since it runs after this loop's variables
        // are gone. The initial true lasts only until refresh sets the stored state.
        row.toggle = new LedgerCheckbox(true, [this, key](bool shown) { setFestival(key, shown); }, QString(),
                                        LedgerCheckboxShape::square, row.row);
        row.toggle->setObjectName(QStringLiteral("festival-toggle-") + qs(key));
        row.name = calendarLabel(QStringLiteral("festival-name"), &ThemeTokens::ink, m.bodySize, row.row);
        row.name->setElided(true);
        row.next = new CalendarText(QStringLiteral("festival-next"), &ThemeTokens::meta, row.row);
        row.next->setFont(monoFont(m.labelSize));
        line->addWidget(row.toggle);
        line->addWidget(row.name, 1);
        line->addWidget(row.next);
        body->addWidget(row.row);
        rows_.emplace(key, row);
    }
    column->addWidget(body_);

    connect(all_, &QPushButton::clicked, this, [this] { setAllFestivals(true); });
    connect(none_, &QPushButton::clicked, this, [this] { setAllFestivals(false); });
    // Passes the address of a member, so the destructor has to take it off again before notice_
    // goes away with the panel.
    FailureNotice::attach(this, &notice_);
    container_.listen(festivalPrefsProvider, this, [this] { refresh(); });
    // The next dates are counted from today, so a new day has to refresh them even when no
    // preference has changed.
    container_.listen(todayProvider, this, [this] { refresh(); });
    relabel();
    refresh();
}

FestivalSettingsPanel::~FestivalSettingsPanel() { FailureNotice::attach(this, nullptr); }

void FestivalSettingsPanel::setFestival(const std::string& key, bool shown) {
    writeError_->setVisible(false);
    writing_.run(this, [&] { container_.read(repositoriesProvider)->festivalPref.setEnabled(key, shown); });
    // Done even when the write failed: the switch then goes back to what is really stored.
    container_.invalidate(festivalPrefsProvider);
    refresh();
}

void FestivalSettingsPanel::setAllFestivals(bool shown) {
    writeError_->setVisible(false);
    std::vector<std::pair<std::string, bool>> entries;
    // The full list is written, not just the flags that differ, so the result does not depend on
    // what was stored before.
    for (const FestivalDefinition& festival : builtInFestivals()) entries.emplace_back(festival.key, shown);
    writing_.run(this, [&] { container_.read(repositoriesProvider)->festivalPref.setAll(entries); });
    container_.invalidate(festivalPrefsProvider);
    refresh();
}

// The message stays until the next write hides it; refresh leaves this line alone, since error_ is
// the one for failed reads.
void FestivalSettingsPanel::WriteNotice::show(QWidget*, const QString& message) {
    panel->writeError_->setText(message);
    panel->writeError_->setVisible(true);
}

void FestivalSettingsPanel::refresh() {
    const auto prefs = container_.read(festivalPrefsProvider);
    loading_->setVisible(prefs.isLoading());
    error_->setVisible(prefs.hasError());
    body_->setVisible(prefs.hasData());
    error_->setText(errorTextOf(prefs));
    // Without data the rows keep their earlier values, hidden together with body_.
    if (!prefs.hasData()) return;
    const std::set<std::string> disabled = prefs.value();
    const AppLocalizations& l10n = l10nOf(this);
    const std::string today = container_.read(todayProvider);
    for (auto& [key, row] : rows_) {
        // The stored set names the festivals switched off, so one that is missing from it is
        // shown.
        row.toggle->setValue(!disabled.count(key));
        const auto next = nextOccurrence(key, today);
        row.next->setText(l10n.festivalNext() + QLatin1Char(' ') + (next ? qs(*next) : l10n.festivalNoneYet()));
    }
}

void FestivalSettingsPanel::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    note_->setNote(l10n.festivalPanelNote());
    all_->setText(l10n.festivalSelectAll());
    none_->setText(l10n.festivalSelectNone());
    for (auto& [key, row] : rows_) row.name->setText(l10n.festivalLabel(qs(key)));
}

void FestivalSettingsPanel::changeEvent(QEvent* event) {
    // The next-date line mixes a translated word with the date and is written by refresh, so
    // relabel alone would leave it in the old language.
    if (event->type() == QEvent::LanguageChange) {
        relabel();
        refresh();
    }
    QWidget::changeEvent(event);
}

} // namespace zp
