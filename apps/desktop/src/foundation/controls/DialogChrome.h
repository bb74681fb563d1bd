#pragma once

#include "apps/desktop/src/foundation/controls/DialogErrors.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"

#include <QLabel>

#include <exception>

class QLineEdit;

namespace zp {

// A scrim dialog of a fixed width with a display-face title and an optional faint subtitle;
// the form goes into cardLayout() below them.
class LedgerDialog : public ScrimDialog {
    Q_OBJECT
public:
    LedgerDialog(QWidget* context, const QString& key, const QString& title, const QString& subtitle, int width);
};

// The full-width error box of a dialog, hidden while it has no text.
class DialogError : public QLabel {
    Q_OBJECT
public:
    explicit DialogError(QWidget* parent);
    void setError(const QString& text);
};

// A dense filled input with a faint hint, a thin outline and an ink outline while focused. The
// hint names the field for screen readers unless it has a name of its own.
void applyFieldDecoration(QLineEdit* field, const QString& hint);

} // namespace zp
