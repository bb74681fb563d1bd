#pragma once

#include "core_sync/SyncEngine.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace zp {

// The conflicts earlier runs recorded, oldest first, four lines each; display only.
class SyncConflictList : public QWidget {
    Q_OBJECT
public:
    explicit SyncConflictList(QWidget* parent = nullptr);
    void setConflicts(std::vector<SyncConflictRow> conflicts);

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();

    std::vector<SyncConflictRow> conflicts_;
    QVBoxLayout* column_;
};

} // namespace zp
