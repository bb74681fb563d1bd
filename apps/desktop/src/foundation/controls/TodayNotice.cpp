/*
 * Starts the shared notice empty and checks for keyboard focus in text entry by walking up the
 * widget tree.
 */
#include "apps/desktop/src/foundation/controls/TodayNotice.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zp {

const StateProvider<std::optional<QString>> todayNoticeProvider{
    "todayNoticeProvider", [](Ref&) { return std::optional<QString>(); }};

bool isTextInputFocused() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w))
            return true;
        // A combo box that is not editable does not count, but the climb goes on to its parents.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) return true;
    }
    return false;
}

} // namespace zp
