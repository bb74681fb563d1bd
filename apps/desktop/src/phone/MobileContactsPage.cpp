/*
 * Reads contact events from the phone over a method channel, stores them, and shows each stored
 * event as a row whose reminder can be edited. An import turns each usable entry into a
 * ContactImport, upserts it, then invalidates allContactEventsProvider. The page listens to that
 * provider and rebuilds its rows in refresh(). A row writes its switches and time through save(),
 * which invalidates the same provider, so imports and edits both reach the screen by that one
 * path. Import progress and its result live in importing_, importMessage_ and importFailed_, and
 * showImportState() must run after they change.
 */
#include "apps/desktop/src/phone/MobileContactsPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/features/calendar/ContactEventRows.h"
#include "apps/desktop/src/features/calendar/ContactReminderTime.h"
#include "apps/desktop/src/foundation/controls/SwitchLabel.h"
#include "embedding/MethodChannel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zp {

// Starts out as a null messenger. import() reads it on each run instead of keeping a copy, so a
// run uses whatever the container holds at that moment.
const StateProvider<embedding::BinaryMessenger*> mobilePlatformMessengerProvider{
    "mobilePlatformMessengerProvider", [](Ref&) { return static_cast<embedding::BinaryMessenger*>(nullptr); }};

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A whole number as sent, a real number cut to its whole part, or a text holding a whole number.
std::optional<int> asInt(const QVariant& v) {
    // Both limits of a 32-bit int are exact as doubles, so the same pair serves the integer and
    // the real branch without rounding at the edges.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 n = v.toLongLong();
        if (n < lo || n > hi) return std::nullopt;
        return static_cast<int>(n);
    }
    case QMetaType::Double: {
        // Cut before the range check, so 12.9 gives 12 and 2147483647.5 still fits. NaN needs the
        // isfinite test: it compares false with both limits and would otherwise reach the cast,
        // which is undefined for it.
        const double d = std::trunc(v.toDouble());
        if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
        return static_cast<int>(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        // Base 10 is fixed, so "07" is 7 and a leading zero never means octal. Spaces around the
        // number are dropped; "3.0" is refused, although the real number 3.0 is taken.
        const int n = v.toString().trimmed().toInt(&ok, 10);
        return ok ? std::optional<int>(n) : std::nullopt;
    }
    // A key missing from the map arrives here as an invalid QVariant and so counts as no number.
    default: return std::nullopt;
    }
}

// A text that is not blank, taken as sent.
std::optional<std::string> asString(const QVariant& v) {
    // Trimming only decides whether the text is blank: " Ann " is kept with its spaces, "   " is
    // refused, and a number is not turned into text.
    if (v.typeId() != QMetaType::QString || v.toString().trimmed().isEmpty()) return std::nullopt;
    return v.toString().toStdString();
}

void invalidateEvents(ProviderContainer& container) { container.invalidate(allContactEventsProvider); }

} // namespace

// Empty and malformed texts both give no minute. submitTime() must therefore deal with the empty
// field first, since there it means no reminder time and not a mistake.
std::optional<int> parseReminderMinute(const QString& text) {
    // The whole text: spaces around it make it no time (the field trims before it asks).
    if (text.isEmpty() || text != text.trimmed()) return std::nullopt;
    return parseReminderTime(text).minute;
}

// Turns one entry of the channel's answer into a record to store, or nothing when it cannot be
// used. import() skips such an entry and goes on with the rest.
std::optional<ContactImport> mobileContactFromEntry(const QVariant& entry) {
    if (entry.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = entry.toMap();
    const auto key = asString(map.value(QStringLiteral("contactKey")));
    const auto name = asString(map.value(QStringLiteral("contactName")));
    const auto type = asString(map.value(QStringLiteral("eventType")));
    const auto month = asInt(map.value(QStringLiteral("month")));
    const auto day = asInt(map.value(QStringLiteral("day")));
    if (!key || !name || !type || !month || !day) return std::nullopt;
    // The day limit is 31 whatever the month, so 29 February passes even when no year came with
    // it.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    // The year is the one optional value: when it is missing or unreadable it stays empty and the
    // entry is still accepted.
    return ContactImport{.contactKey = *key,
                         .contactName = *name,
                         .eventType = *type,
                         .month = *month,
                         .day = *day,
                         .year = asInt(map.value(QStringLiteral("year")))};
}

MobileContactRow::MobileContactRow(ProviderContainer& container, const ContactEvent& event, QWidget* parent)
    : QFrame(parent), container_(container), event_(event) {
    // The id makes the row's name distinct; the controls inside carry the same names in every row
    // and are told apart by their row.
    setObjectName(QStringLiteral("mobile-contact-row-") + qs(event.id));
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    title_ = mobile_ui::label({}, 14, t.ink, this, QStringLiteral("mobile-contact-title"));
    column->addWidget(title_);
    auto* switches = new QHBoxLayout;
    switches->setSpacing(16);
    pc_ = new SwitchLabel(QStringLiteral("mobile-contact-remind-pc"), this);
    mobile_ = new SwitchLabel(QStringLiteral("mobile-contact-remind-mobile"), this);
    switches->addWidget(pc_);
    switches->addWidget(mobile_);
    switches->addStretch(1);
    column->addLayout(switches);
    timeLabel_ = mobile_ui::label({}, 11, t.meta, this);
    column->addWidget(timeLabel_);
    auto* timeRow = new QHBoxLayout;
    // The field gets its text from the event only here. setEvent() leaves it alone, so a
    // half-typed time survives a redraw of the row.
    time_ = new QLineEdit(formatReminderMinute(event.remindMinute), this);
    time_->setObjectName(QStringLiteral("mobile-contact-time"));
    mobile_ui::followFieldColours(time_);
    time_->setPlaceholderText(QStringLiteral("HH:mm"));
    time_->setInputMethodHints(Qt::ImhTime | Qt::ImhPreferNumbers);
    time_->setMinimumHeight(36);
    time_->setFont(mobile_ui::font(time_, monoFamilies(), 14));
    timeRow->addWidget(time_, 1);
    off_ = new QPushButton(this);
    off_->setObjectName(QStringLiteral("mobile-contact-time-off"));
    off_->setFlat(true);
    off_->setMinimumHeight(36);
    mobile_ui::setTextColor(off_, t.accentInk);
    timeRow->addWidget(off_);
    column->addLayout(timeRow);
    timeError_ = mobile_ui::label({}, 11, t.accentInk, this, QStringLiteral("mobile-contact-time-error"));
    timeError_->setVisible(false);
    column->addWidget(timeError_);

    // save() writes all three reminder values together, so each switch passes its own new state
    // and takes the other two from event_. With pc on and mobile off, turning mobile on saves
    // true, true and the stored minute.
    connect(pc_, &SwitchLabel::toggled, this, [this](bool on) { save(on, event_.notifyMobile, event_.remindMinute); });
    connect(mobile_, &SwitchLabel::toggled, this, [this](bool on) { save(event_.notifyPc, on, event_.remindMinute); });
    connect(time_, &QLineEdit::returnPressed, this, [this] { submitTime(); });
    connect(off_, &QPushButton::clicked, this, [this] { clearTime(); });
    relabel();
    setEvent(event);
}

// Makes event the row's current state and redraws the switches and title from it. Calling it with
// event_ itself is useful too: it undoes a switch that was not saved and rebuilds the title in a
// new language.
void MobileContactRow::setEvent(const ContactEvent& event) {
    event_ = event;
    pc_->setValue(event.notifyPc);
    mobile_->setValue(event.notifyMobile);
    const AppLocalizations& l = L10nScope::of(this);
    title_->setText(l.mobileContactsEventLine(qs(event.contactName), l.contactEventTypeLabel(qs(event.eventType)),
                                              event.month, event.day));
}

// Sets the texts that do not depend on the event. The error text is set even while its label is
// hidden, so submitTime() only has to change visibility.
void MobileContactRow::relabel() {
    const AppLocalizations& l = L10nScope::of(this);
    pc_->setLabel(l.mobileContactsRemindPc());
    mobile_->setLabel(l.mobileContactsRemindMobile());
    timeLabel_->setText(l.mobileContactsRemindAt());
    timeError_->setText(l.mobileContactsRemindInvalid());
    mobile_ui::setButtonText(off_, l.mobileContactsRemindOff());
}

void MobileContactRow::submitTime() {
    const QString text = time_->text().trimmed();
    if (text.isEmpty()) {
        timeError_->setVisible(false);
        save(event_.notifyPc, event_.notifyMobile, std::nullopt);
        return;
    }
    const auto minute = parseReminderMinute(text);
    // A bad time shows the error and saves nothing, leaving the typed text to be corrected; a good
    // one hides an error left from an earlier try.
    timeError_->setVisible(!minute);
    if (minute) save(event_.notifyPc, event_.notifyMobile, minute);
}

void MobileContactRow::clearTime() {
    // Clearing from code does not emit returnPressed, so submitTime() will not run and the save
    // below has to be made here.
    time_->clear();
    timeError_->setVisible(false);
    save(event_.notifyPc, event_.notifyMobile, std::nullopt);
}

void MobileContactRow::save(bool notifyPc, bool notifyMobile, std::optional<int> minute) {
    // The row may be destroyed while the action runs or the list is read again. The container and
    // id are held in locals so that the steps after run() need no member until self has been
    // checked.
    QPointer<MobileContactRow> self(this);
    ProviderContainer& container = container_;
    const std::string id = event_.id;
    GuardedAction(QStringLiteral("mobile-contact-reminder"),
                  [](const AppLocalizations& l, const QString& e) { return l.mobileEntrySaveFailed(e); })
        .run(this, [&] { container.read(repositoriesProvider)->contactEvent.setReminder(id, notifyPc, notifyMobile, minute); });
    // Read again in every case; an unchanged list announces nothing, so a refused switch is put
    // back here.
    invalidateEvents(container);
    container.read(allContactEventsProvider);
    // event_ still holds the stored state after a refusal: if notifyPc was true and switching it
    // off failed, the switch goes back to on.
    if (self) setEvent(event_);
}

void MobileContactRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Both calls are needed, because the title is built from the event in setEvent() and not
        // in relabel().
        relabel();
        setEvent(event_);
    }
    QFrame::changeEvent(event);
}

void MobileContactRow::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.line, 1));
    p.setBrush(t.card);
    // The half-pixel inset centres the one-pixel pen inside the edge: at width 100 the outline
    // runs from 0.5 to 99.5 and its stroke covers 0 to 100, so nothing is clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Import failures land in the page's message line, in the error colour.
struct MobileContactsPage::ImportNotice : FailureNotice {
    // A plain pointer is enough, since the page owns this notice through notice_.
    MobileContactsPage* page;
    explicit ImportNotice(MobileContactsPage* p) : page(p) {}
    void show(QWidget*, const QString& message) override {
        // Only records the failure. The label changes when import() calls showImportState() at its
        // end.
        page->importMessage_ = message;
        page->importFailed_ = true;
    }
};

MobileContactsPage::MobileContactsPage(ProviderContainer& container, QWidget* parent)
    : MobileFullPage(QStringLiteral("mobile-contacts-page"),
                     [](const AppLocalizations& l) { return l.mobileContactsTitle(); }, parent),
      container_(container), notice_(std::make_unique<ImportNotice>(this)) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(12);
    auto* subtitle = mobile_ui::label({}, 13, t.ink2, content, QStringLiteral("mobile-contacts-subtitle"));
    mobile_ui::followLanguage(subtitle, [](const AppLocalizations& l) { return l.mobileContactsSubtitle(); });
    column->addWidget(subtitle);

    importBox_ = new QWidget(content);
    auto* importColumn = new QVBoxLayout(importBox_);
    importColumn->setContentsMargins(0, 0, 0, 0);
    importColumn->setSpacing(6);
    importButton_ = mobile_ui::button({}, QStringLiteral("mobile-contacts-import"), importBox_);
    importColumn->addWidget(importButton_);
    message_ = mobile_ui::label({}, 12, t.meta, importBox_, QStringLiteral("mobile-contacts-message"));
    importColumn->addWidget(message_);
    column->addWidget(importBox_);
    // Attached to the box that import() passes to its action. The contact rows pass themselves and
    // sit outside this box.
    FailureNotice::attach(importBox_, notice_.get());

    loading_ = busyIndicator(content);
    column->addWidget(loading_, 0, Qt::AlignHCenter);
    loadError_ = mobile_ui::label({}, 12, t.accentInk, content, QStringLiteral("mobile-contacts-load-error"));
    column->addWidget(loadError_);
    empty_ = mobile_ui::label({}, 12, t.meta, content, QStringLiteral("mobile-contacts-empty"));
    column->addWidget(empty_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(10);
    column->addLayout(rowsLayout_);
    column->addStretch(1);
    addScrollList(QStringLiteral("mobile-contacts-list"), content, 1);

    connect(importButton_, &QPushButton::clicked, this, [this] { import(); });
    // Brings later changes of the list; the refresh() at the end of the constructor draws the
    // state the provider has now.
    container_.listen(allContactEventsProvider, this, [this] { refresh(); });
    showImportState();
    refresh();
}

// notice_ is destroyed before the child widgets, which go with the base class, so the box must let
// go of it first or it would keep a dangling pointer.
MobileContactsPage::~MobileContactsPage() { FailureNotice::attach(importBox_, nullptr); }

void MobileContactsPage::import() {
    // One import at a time, even if this is called by some way other than the disabled button.
    if (importing_) return;
    importing_ = true;
    importMessage_.reset();
    importFailed_ = false;
    showImportState();
    QPointer<MobileContactsPage> self(this);
    ProviderContainer& container = container_;
    // Set just before a throw and read through the reference in the message function, so it picks
    // the sentence shown. The exception's own text is ignored there.
    enum class Failure { other, unsupported, permissionDenied } failure = Failure::other;
    int count = 0;
    GuardedAction action(QStringLiteral("mobile-contacts-import"), [&failure](const AppLocalizations& l, const QString&) {
        switch (failure) {
        case Failure::unsupported: return l.mobileContactsUnsupported();
        case Failure::permissionDenied: return l.mobileContactsPermissionDenied();
        case Failure::other: break;
        }
        return l.mobileContactsReadFailed();
    });
    const bool ok = action.run(importBox_, [&] {
        const embedding::MethodChannel channel(QString::fromLatin1(mobileContactsChannelName),
                                               container.read(mobilePlatformMessengerProvider));
        const embedding::MethodResult answer = channel.invokeMethod(QStringLiteral("readEvents"));
        if (answer.notImplemented) {
            failure = Failure::unsupported;
            throw std::runtime_error(answer.errorMessage.toStdString());
        }
        if (!answer.ok) {
            // Any other error code leaves failure at other, which gives the general read-failed
            // message.
            if (answer.errorCode == QStringLiteral("permission_denied")) failure = Failure::permissionDenied;
            throw std::runtime_error((answer.errorCode + QStringLiteral(": ") + answer.errorMessage).toStdString());
        }
        // Anything but a list is an empty one.
        const QVariantList entries =
            answer.value.typeId() == QMetaType::QVariantList ? answer.value.toList() : QVariantList();
        auto repos = container.read(repositoriesProvider);
        for (const QVariant& entry : entries) {
            const auto event = mobileContactFromEntry(entry);
            // An unusable entry neither stops the import nor counts: five entries, one without a
            // day, report 4. The count is of upserts, so an entry sent twice adds 2.
            if (!event) continue;
            repos->contactEvent.upsertFromContact(*event);
            ++count;
        }
        // Once after the loop, so a long import does not make the list stale again for each entry.
        invalidateEvents(container);
    });
    // Entries stored before a failure stay; the page may have been closed meanwhile.
    if (!self) return;
    importing_ = false;
    if (ok) {
        importMessage_ = L10nScope::of(this).mobileContactsImported(count);
        importFailed_ = false;
    }
    showImportState();
}

// Derives the button and message line wholly from the import fields, so it can be called again at
// any time, as after a language change.
void MobileContactsPage::showImportState() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    mobile_ui::setButtonText(importButton_, importing_ ? l.mobileContactsImporting() : l.mobileContactsImport());
    importButton_->setEnabled(!importing_);
    message_->setVisible(importMessage_.has_value());
    message_->setText(importMessage_.value_or(QString()));
    mobile_ui::setTextColor(message_, importFailed_ ? t.accentInk : t.meta);
}

void MobileContactsPage::refresh() {
    const AppLocalizations& l = L10nScope::of(this);
    const auto events = container_.read(allContactEventsProvider);
    loading_->setVisible(events.isLoading());
    loadError_->setVisible(events.hasError());
    loadError_->setText(l.mobileContactsReadFailed());
    // A copy, so sorting below does not touch the provider's value. Without data it is empty, and
    // the empty hint also asks for hasData() so that loading or a failure is not shown as having
    // no contacts.
    std::vector<ContactEvent> list = events.hasData() ? events.value() : std::vector<ContactEvent>{};
    empty_->setVisible(events.hasData() && list.empty());
    empty_->setText(l.mobileContactsEmpty());
    sortContactEventsByDate(list);
    placeContactEventRows(rows_, rowsLayout_, list,
                          [this](const ContactEvent& event) { return new MobileContactRow(container_, event, this); });
}

void MobileContactsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // These two set their texts afresh on every call, so repeating them is enough; the
        // subtitle follows the language through followLanguage.
        showImportState();
        refresh();
    }
    MobileFullPage::changeEvent(event);
}

} // namespace zp
