#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/dialogs/SyncPairTypes.h"

#include <QWidget>

#include <vector>

namespace zp {

// The modules of a QR code at error correction level L and the smallest version that holds
// the text; empty when it cannot be encoded.
std::vector<std::vector<bool>> pairQrModules(const QString& text);

// A QR code 220 by 220 with a quiet margin of 10 inside: black modules on a clear ground,
// which is what phone cameras read.
class SyncQrCodeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 220, margin = 10;
    SyncQrCodeView(const QString& text, QWidget* parent = nullptr);
    int moduleCount() const { return static_cast<int>(modules_.size()); }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<std::vector<bool>> modules_;
};

// "Pair by QR code": the pairing link of this device's server as a QR code, with its address
// and the warnings. It stays as it is when the link expires.
class SyncPairQrDialog : public LedgerDialog {
    Q_OBJECT
public:
    SyncPairQrDialog(QWidget* context, const SyncPairQrContent& content);
    SyncQrCodeView* code() const { return code_; }

private:
    SyncQrCodeView* code_;
};

} // namespace zp
