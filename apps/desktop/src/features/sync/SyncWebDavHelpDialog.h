#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"

#include <memory>

class QAbstractButton;

namespace zp {

class ProviderContainer;
class ShellLabel;
class SystemIntegration;

// The provider the help names as an example; the link opens only this https address.
inline constexpr const char* kWebDavProviderHome = "https://www.jianguoyun.com/";
// Our own drawing of where that provider adds an app password.
inline constexpr const char* kWebDavHelpPicture = ":/assets/sync/webdav-help-jianguoyun.svg";

// How to fill in the three WebDAV fields, with one provider as example. It reads and writes
// nothing; a language change relabels it while it is open.
class SyncWebDavHelpDialog : public LedgerDialog {
    Q_OBJECT
public:
    SyncWebDavHelpDialog(QWidget* context, std::shared_ptr<SystemIntegration> system,
                         const QString& picture = QString::fromLatin1(kWebDavHelpPicture));
    // Whether the picture could be loaded; without it nothing stands in its place.
    bool hasPicture() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();

    std::shared_ptr<SystemIntegration> system_;
    QLabel* title_;
    ShellLabel* intro_;
    ShellLabel* items_[3];
    ShellLabel* provider_;
    QAbstractButton* link_;
    ShellLabel* caption_;
    QWidget* picture_;
    QAbstractButton* close_;
};

// Opens the dialog over the context, modal, and returns once it is closed.
void showSyncWebDavHelpDialog(QWidget* context, ProviderContainer& container);

} // namespace zp
