#pragma once

#include "apps/desktop/src/foundation/PageIds.h"
#include "apps/desktop/src/shell/ShellPageTable.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

class AppTopBar;
class LedgerShell;
class ProviderContainer;
class WindowControls;

// The home screen: the title bar over the ledger layout, one page at a time, and Ctrl+1 to
// Ctrl+9 for the nine main pages while the focus is anywhere inside. Each page is built the
// first time it is shown and kept from then on, so it is found again as it was left.
class ShellHost : public QWidget {
    Q_OBJECT
public:
    // The pages come from the table it is given (kept by reference: it outlives the host); the
    // first row is the page of an unknown id.
    ShellHost(ProviderContainer& container, WindowControls& controls, const std::vector<PageEntry>& pages,
              const QString& nav = QString::fromLatin1(page_id::today), QWidget* parent = nullptr);
    ~ShellHost() override;

    QString nav() const { return nav_; }
    QWidget* currentPage() const;
    LedgerShell* ledger() const { return ledger_; }

    // The rail's selection callback: shows the page.
    void onNavSelected(const QString& navId);
    // The shortcuts' action (and the learning rail's): shows the page and takes the focus
    // back, so the shortcuts keep working.
    void go(const QString& navId);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Kept;

    void switchTo(const QString& navId);
    Kept& keptFor(const QString& navId);
    std::vector<ShellRailPanel> panelsOf(const Kept& kept) const;

    ProviderContainer& container_;
    const std::vector<PageEntry>& table_;
    QString nav_;
    AppTopBar* topBar_;
    LedgerShell* ledger_;
    QHash<QString, Kept*> pages_;
    bool focusedOnce_ = false;
};

} // namespace zp
