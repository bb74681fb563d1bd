#pragma once

#include "apps/desktop/src/platform/AppUpdateService.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QPushButton;

namespace zp {

class ProviderContainer;
class UiTimer;

// The pages the More tab opens as full pages; the shell maps each id to its page.
inline constexpr const char* kMobileContactsPageId = "mobile-contacts-page";
inline constexpr const char* kMobileFestivalPageId = "mobile-festival-settings-page";
// Pushes the page with the id over the shell's tabs.
using MobilePagePush = std::function<void(const QString& pageId)>;
// The page behind one of those ids; none for another id.
QWidget* createMobileMorePage(ProviderContainer& container, const QString& pageId, QWidget* parent = nullptr);

// Where the phone's version manifest is fetched from.
QUrl mobileUpdateManifestUrl();

struct MobileMoreOptions {
    // None: one over the product's manifest, for this version.
    std::shared_ptr<AppUpdateService> updates;
    // A check on its own two seconds after the tab is made; only where a package can be installed.
    bool checkOnStart = false;
};

// The sixth phone tab: day review, recurring rules, contacts, festivals and the update check.
class MobileMoreTab : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds startCheckDelay{2000};

    MobileMoreTab(ProviderContainer& container, MobilePagePush pushPage, QWidget* parent = nullptr,
                  MobileMoreOptions options = defaultOptions());

    static MobileMoreOptions defaultOptions();

    // One update check at a time; a found update opens the update sheet, and a check the user
    // started says when there is none.
    void checkForUpdate(bool silent);
    bool isChecking() const { return checking_; }
    std::shared_ptr<AppUpdateService> updateService() const { return updates_; }

private:
    void setChecking(bool on);
    void openReview();

    ProviderContainer& container_;
    MobilePagePush pushPage_;
    std::shared_ptr<AppUpdateService> updates_;
    UiTimer* startCheck_ = nullptr;
    QPushButton* checkButton_;
    bool checking_ = false;
};

} // namespace zp
