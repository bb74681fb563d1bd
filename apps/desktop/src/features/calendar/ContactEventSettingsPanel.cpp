/*
 * Shows the contact events as one row per event, sorted by date and name, with a progress bar, an
 * error line and an empty notice above them. The provider is the source: its listener calls
 * refresh, which reads the state again, sets which parts are visible and matches the rows to the
 * events by id. The fixed texts are set apart from that, in relabel, so a language change needs no
 * new read.
 */
#include "apps/desktop/src/features/calendar/ContactEventSettingsPanel.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/calendar/ContactEventRow.h"
#include "apps/desktop/src/features/calendar/ContactEventRows.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>


namespace zp {

ContactEventSettingsPanel::ContactEventSettingsPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("contact-event-settings-panel"));
    const DensityMetrics& m = calendarMetricsOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    note_ = new CalendarNote(QStringLiteral("contact-event-note"), m.bodySize, this);
    loading_ = thinProgressBar(this);
    error_ = selectableErrorLabel(QStringLiteral("contact-event-error"), this);
    empty_ = calendarLabel(QStringLiteral("contact-event-empty"), &ThemeTokens::ink2, m.bodySize, this);
    list_ = new QVBoxLayout;
    list_->setSpacing(0);
    for (QWidget* w : std::initializer_list<QWidget*>{note_, loading_, error_, empty_}) column->addWidget(w);
    column->addLayout(list_);
    container_.listen(allContactEventsProvider, this, [this] { refresh(); });
    relabel();
    refresh();
}

void ContactEventSettingsPanel::refresh() {
    const auto events = container_.read(allContactEventsProvider);
    loading_->setVisible(events.isLoading());
    error_->setVisible(events.hasError());
    error_->setText(errorTextOf(events));
    std::vector<ContactEvent> list = events.hasData() ? events.value() : std::vector<ContactEvent>{};
    // Data must have arrived for the notice to show: without it the list is empty too, but that
    // does not mean there are no events.
    empty_->setVisible(events.hasData() && list.empty());
    // Sorted before placing, because the rows are laid out in the order of this list.
    sortContactEventsByDate(list);
    placeContactEventRows(rows_, list_, list,
                          [this](const ContactEvent& event) { return new ContactEventRow(container_, event, this); });
}

void ContactEventSettingsPanel::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    note_->setNote(l10n.contactPanelNote());
    empty_->setText(l10n.contactPanelEmpty());
}

void ContactEventSettingsPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
