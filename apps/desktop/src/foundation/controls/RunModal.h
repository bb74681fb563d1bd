#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

namespace zp {

// Runs the dialog to its end; true only when it was accepted and still exists (it may go with
// its window while it runs).
template <class D> bool runModal(D* dialog) {
    QPointer<D> guard(dialog);
    const int result = dialog->exec();
    return guard && result == QDialog::Accepted;
}

// Runs a dialog made for this one question, reads its answer when it was accepted, and deletes it.
template <class R, class D, class Read> std::optional<R> askModal(D* dialog, Read read) {
    QPointer<D> guard(dialog);
    std::optional<R> out;
    if (runModal(dialog) && guard) out = std::invoke(read, *guard);
    delete guard.data();
    return out;
}

} // namespace zp
