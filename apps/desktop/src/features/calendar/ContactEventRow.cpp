/*
 * Shows one contact event with its name and date, two reminder switches, a time field and a button
 * that clears the time. Each edit ends in save, which writes both switches and the minute
 * together: the changed value comes from the control, the others from event_. save then
 * invalidates the list of events and, if the row still exists, sets the switches back to what
 * event_ holds.
 */
#include "apps/desktop/src/features/calendar/ContactEventRow.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/calendar/ContactReminderTime.h"
#include "apps/desktop/src/foundation/controls/SwitchLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zp {

namespace {

// Pads with a zero, so 3 reads "03".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

ContactEventRow::ContactEventRow(ProviderContainer& container, const ContactEvent& event, QWidget* parent)
    : QWidget(parent), container_(container), event_(event) {
    const QString id = QString::fromStdString(event.id);
    setObjectName(QStringLiteral("contact-event-row-") + id);
    const DensityMetrics& m = calendarMetricsOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);

    auto* head = new QHBoxLayout;
    name_ = calendarLabel(QStringLiteral("contact-event-name"), &ThemeTokens::ink, m.bodySize, this);
    name_->setElided(true);
    date_ = new CalendarText(QStringLiteral("contact-event-date"), &ThemeTokens::meta, this);
    date_->setFont(monoFont(m.labelSize));
    head->addWidget(name_, 1);
    head->addWidget(date_);
    column->addLayout(head);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    pc_ = new SwitchLabel(QStringLiteral("contact-remind-pc-") + id, this);
    mobile_ = new SwitchLabel(QStringLiteral("contact-remind-mobile-") + id, this);
    // The field is filled only here; setEvent leaves it alone, so text being typed survives an
    // update of the event.
    time_ = new QLineEdit(formatReminderMinute(event.remindMinute), this);
    time_->setObjectName(QStringLiteral("contact-remind-time-") + id);
    time_->setPlaceholderText(QStringLiteral("HH:mm"));
    time_->setFont(monoFont(m.labelSize));
    time_->setFixedWidth(72);
    off_ = new QPushButton(this);
    off_->setObjectName(QStringLiteral("contact-remind-off-") + id);
    off_->setFlat(true);
    off_->setCursor(Qt::PointingHandCursor);
    controls->addWidget(pc_);
    controls->addWidget(mobile_);
    controls->addWidget(time_);
    controls->addWidget(off_);
    controls->addStretch(1);
    column->addLayout(controls);

    error_ = calendarLabel(QStringLiteral("contact-remind-error-") + id, &ThemeTokens::accentInk, m.labelSize, this);
    // Hidden until an entry cannot be parsed; relabel supplies the text.
    error_->setVisible(false);
    column->addWidget(error_);

    // Switching this on while mobile is on and the minute is 540 saves true, true and 540.
    connect(pc_, &SwitchLabel::toggled, this,
            [this](bool on) { save(on, event_.notifyMobile, event_.remindMinute); });
    connect(mobile_, &SwitchLabel::toggled, this,
            [this](bool on) { save(event_.notifyPc, on, event_.remindMinute); });
    // Only the Return key submits the time; leaving the field saves nothing.
    connect(time_, &QLineEdit::returnPressed, this, [this] { submitTime(); });
    connect(off_, &QPushButton::clicked, this, [this] { clearTime(); });
    setEvent(event);
    relabel();
}

void ContactEventRow::setEvent(const ContactEvent& event) {
    // save passes event_ itself, so this can be a self-assignment and has to stay harmless as one.
    event_ = event;
    name_->setText(QString::fromStdString(event.contactName) + QStringLiteral("·") +
                   l10nOf(this).contactEventTypeLabel(QString::fromStdString(event.eventType)));
    date_->setText(twoDigits(event.month) + QLatin1Char('-') + twoDigits(event.day));
    pc_->setValue(event.notifyPc);
    mobile_->setValue(event.notifyMobile);
}

void ContactEventRow::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    pc_->setLabel(l10n.contactRemindPc());
    mobile_->setLabel(l10n.contactRemindMobile());
    off_->setText(l10n.contactRemindOff());
    error_->setText(l10n.contactRemindTimeError());
    // The name line holds the translated event type, so it is composed again here, in the same
    // form as in setEvent.
    name_->setText(QString::fromStdString(event_.contactName) + QStringLiteral("·") +
                   l10n.contactEventTypeLabel(QString::fromStdString(event_.eventType)));
}

void ContactEventRow::submitTime() {
    const ReminderTimeEntry entry = parseReminderTime(time_->text());
    // On an invalid entry nothing is saved: the typed text stays for correction and the stored
    // minute is unchanged.
    if (!entry.valid) {
        setError(true);
        return;
    }
    setError(false);
    save(event_.notifyPc, event_.notifyMobile, entry.minute);
}

void ContactEventRow::clearTime() {
    time_->clear();
    setError(false);
    // No minute means no reminder time; the two switches keep their stored values. save comes last
    // here and in submitTime, because the row may be gone when it returns.
    save(event_.notifyPc, event_.notifyMobile, std::nullopt);
}

void ContactEventRow::save(bool notifyPc, bool notifyMobile, std::optional<int> minute) {
    // Invalidating the list can lead to this row being deleted, and the pointer then turns null.
    // The id and the container are taken into locals first, so the steps up to the check do not
    // read members of a deleted row.
    QPointer<ContactEventRow> self(this);
    const std::string id = event_.id;
    ProviderContainer& container = container_;
    saving_.run(this, [&] {
        container.read(repositoriesProvider)->contactEvent.setReminder(id, notifyPc, notifyMobile, minute);
    });
    // Read again in every case, so a failed switch falls back to the stored value.
    container.invalidate(allContactEventsProvider);
    if (self) setEvent(event_);
}

void ContactEventRow::setError(bool shown) { error_->setVisible(shown); }

void ContactEventRow::changeEvent(QEvent* event) {
    // Only texts change, so a half-typed time and the switches stay as they are.
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

} // namespace zp
