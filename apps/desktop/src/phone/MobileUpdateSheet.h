#pragma once

#include "apps/desktop/src/phone/MobileSheet.h"
#include "apps/desktop/src/platform/AppUpdateService.h"

#include <QFuture>

#include <functional>
#include <memory>

class QProgressBar;
class QPushButton;

namespace zp {

// Opens the platform's package installer for a downloaded package; answers whether it did.
// This build has none and always answers false.
QFuture<bool> appUpdateLaunchInstaller(const QString& packagePath);
// Whether this platform can install a downloaded package (so that checking on its own is of use).
bool appUpdateCanInstall();

using AppUpdateInstaller = std::function<QFuture<bool>(const QString& packagePath)>;

enum class MobileUpdatePhase { idle, downloading, installing, downloadFailed, installFailed };

// A found update: its notes, then download (size and digest checked by the service) and
// hand-over to the installer. The verified package stays where the service put it.
class MobileUpdateSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileUpdateSheet(AppUpdateInfo info, std::shared_ptr<AppUpdateService> service, QWidget* parent,
                      AppUpdateInstaller installer = appUpdateLaunchInstaller);

    MobileUpdatePhase phase() const { return phase_; }
    // The whole run again, from a fresh download.
    void downloadAndInstall();
    // One report of the download: received so far and the total the server announced (not
    // positive when none).
    void reportProgress(qint64 received, qint64 announced);
    void reject() override;

private:
    void setPhase(MobileUpdatePhase phase);
    void install(const QString& path);
    void showPhase();

    AppUpdateInfo info_;
    std::shared_ptr<AppUpdateService> service_;
    AppUpdateInstaller installer_;
    MobileUpdatePhase phase_ = MobileUpdatePhase::idle;
    qint64 received_ = 0;
    qint64 total_ = 0;
    QProgressBar* bar_;
    QLabel* status_;
    QPushButton* download_;
    QPushButton* later_;
};

} // namespace zp
