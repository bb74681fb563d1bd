#pragma once

#include "apps/desktop/src/phone/MobileFullPage.h"
#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "core_data/repositories/ContactEventRepository.h"
#include "core_domain/Entities.h"
#include "embedding/BinaryMessenger.h"

#include <QFrame>
#include <QPointer>
#include <QVariant>

#include <map>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zp {

class SwitchLabel;

// The phone host's end of the platform channels; none on the desktop, where every call finds
// no implementation.
extern const StateProvider<embedding::BinaryMessenger*> mobilePlatformMessengerProvider;

inline constexpr const char* mobileContactsChannelName = "com.zenplot.app/contacts";

// "H:mm" or "HH:mm" as the whole text, hours 0..23 and minutes 0..59: the minute of the day.
std::optional<int> parseReminderMinute(const QString& text);

// One entry of the host's "readEvents" answer as an import, or none when it is to be skipped
// (not a map, a required value missing or blank, month or day out of range).
std::optional<ContactImport> mobileContactFromEntry(const QVariant& entry);

// One contact event with its two reminder switches and its time. The typed time is the user's:
// a later read of the event does not overwrite it.
class MobileContactRow : public QFrame {
    Q_OBJECT
public:
    MobileContactRow(ProviderContainer& container, const ContactEvent& event, QWidget* parent);

    const ContactEvent& event() const { return event_; }
    // The stored event after a re-read: the title and switches follow, the time field does not.
    void setEvent(const ContactEvent& event);
    void submitTime();
    void clearTime();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relabel();
    void save(bool notifyPc, bool notifyMobile, std::optional<int> minute);

    ProviderContainer& container_;
    ContactEvent event_;
    QLabel* title_;
    SwitchLabel* pc_;
    SwitchLabel* mobile_;
    QLabel* timeLabel_;
    QLineEdit* time_;
    QLabel* timeError_;
    QPushButton* off_;
};

// The contacts' birthdays and anniversaries, imported from the phone's address book through
// the contacts channel, each with its reminder settings.
class MobileContactsPage : public MobileFullPage {
    Q_OBJECT
public:
    explicit MobileContactsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~MobileContactsPage() override;

    void import();
    bool importing() const { return importing_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct ImportNotice;
    void refresh();
    void showImportState();

    ProviderContainer& container_;
    std::unique_ptr<ImportNotice> notice_;
    bool importing_ = false;
    std::optional<QString> importMessage_;
    bool importFailed_ = false;
    QWidget* importBox_;
    QPushButton* importButton_;
    QLabel* message_;
    QProgressBar* loading_;
    QLabel* loadError_;
    QLabel* empty_;
    QVBoxLayout* rowsLayout_;
    std::map<std::string, MobileContactRow*> rows_;
};

} // namespace zp
