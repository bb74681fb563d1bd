#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

#include <QWidget>

#include <functional>

namespace zp {

class GoalIconButton;

// The edit, delete and done buttons at the end of a goal row, in a box of exactly
// totalWidth so that a header cell of the same width lines up above them.
class GoalRowActions : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString editKey;
        QString deleteKey;
        std::function<void()> onEdit; // may be empty: no edit button
        std::function<void()> onDelete;
        QString goalId;
        bool done = false;
        std::function<void()> onToggleDone;
        bool showEdit = false;
    };
    GoalRowActions(const AppLocalizations& l10n, Config config, QWidget* parent = nullptr);

    static int totalWidth(bool showEdit) { return showEdit ? 56 + 24 : 28 + 24; }

    GoalIconButton* editButton() const { return edit_; }
    GoalIconButton* deleteButton() const { return delete_; }
    GoalIconButton* doneButton() const { return done_; }

private:
    Config config_;
    GoalIconButton* edit_ = nullptr;
    GoalIconButton* delete_ = nullptr;
    GoalIconButton* done_ = nullptr;
};

} // namespace zp
