#pragma once

#include <QDialog>
#include <QPointer>

namespace zp {

// Runs the dialog to its end; true only when it was accepted and still exists (it may go with
// its window while it runs).
template <class D> bool runModal(D* dialog) {
    QPointer<D> guard(dialog);
    const int result = dialog->exec();
    return guard && result == QDialog::Accepted;
}

} // namespace zp
