#pragma once

#include <QWidget>

#include <memory>

class QProgressBar;
class QVBoxLayout;

namespace zp {

class OutlineButton;
class ProviderContainer;
class ShellLabel;
class SnapshotsTabState;

// The settings page's "snapshots" tab: back up the live database, list, verify and restore
// snapshots, open their folder. Reads the folder once after its first frame.
class SnapshotsTab : public QWidget {
    Q_OBJECT
public:
    SnapshotsTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~SnapshotsTab() override;

    SnapshotsTabState& state() { return *state_; }

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relabel();
    void render();
    // The list area, built again after each change.
    void snapshotListWidgets();

    std::unique_ptr<SnapshotsTabState> state_;
    ShellLabel* title_;
    ShellLabel* backupLabel_;
    ShellLabel* backupHint_;
    OutlineButton* backup_;
    ShellLabel* listLabel_;
    ShellLabel* listHint_;
    OutlineButton* refresh_;
    QProgressBar* busy_;
    QWidget* listArea_;
    QVBoxLayout* listColumn_;
    OutlineButton* verify_;
    OutlineButton* restore_;
    OutlineButton* openDir_;
    ShellLabel* status_;
};

} // namespace zp
