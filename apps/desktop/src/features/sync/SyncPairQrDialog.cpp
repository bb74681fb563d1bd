/*
 * Turns a pairing link into a QR code and shows it in a dialog with the endpoint and hints.
 * pairQrModules() encodes the text into a square grid of booleans, SyncQrCodeView keeps that grid
 * and paints its dark modules, and QrPlate behind it supplies the light ones. The grid is computed
 * once, when the view is constructed, so a repaint never encodes again.
 */
#include "apps/desktop/src/features/sync/SyncPairQrDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "apps/desktop/src/features/sync/SyncDialogScroll.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <qrencode.h>

#include <cmath>

namespace zp {

// The result is indexed [y][x] and is square; true is a dark module.
std::vector<std::vector<bool>> pairQrModules(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the symbol size. The text goes in as a C string, so encoding
    // ends at the first zero byte. A null return becomes an empty grid.
    QRcode* code = QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_L);
    if (!code) return {};
    // The library stores the modules row by row, one byte each, with the colour in the lowest bit;
    // the other bits are masked off. With width 25, the module at x = 3, y = 2 is byte 2 * 25 + 3
    // = 53.
    std::vector<std::vector<bool>> rows(code->width, std::vector<bool>(code->width));
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) rows[y][x] = code->data[y * code->width + x] & 1;
    // The symbol belongs to this function, so it is freed once its modules are copied.
    QRcode_free(code);
    return rows;
}

SyncQrCodeView::SyncQrCodeView(const QString& text, QWidget* parent) : QWidget(parent), modules_(pairQrModules(text)) {
    setObjectName(QStringLiteral("sync-pair-qr-image"));
    setAccessibleName(QStringLiteral("qr code"));
    setFixedSize(side, side);
}

namespace {

// Qt paints a parent before its children, so this white rounded plate lies under the code view,
// which leaves its light modules unpainted.
class QrPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(rect(), 4, 4);
    }
};

} // namespace

// An empty grid paints nothing, which also keeps the division by n below away from zero.
void SyncQrCodeView::paintEvent(QPaintEvent*) {
    const int n = moduleCount();
    if (n == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Module edges land on whole pixels, so no module bleeds grey into its neighbour.
    const double step = double(side - 2 * margin) / n;
    // Pixel where module i starts. For 29 modules the step is 200 / 29, about 6.9: edges 0 to 5
    // fall on 10, 17, 24, 31, 38 and 44, so modules are 7 or 6 pixels wide, and edge 29 is exactly
    // 210. Rounding each edge from the full product keeps errors from adding up.
    auto edge = [&](int i) { return margin + int(std::lround(i * step)); };
    // QRect takes its bottom right corner as inclusive, hence the - 1: each module ends one pixel
    // before the next begins.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (modules_[y][x]) p.fillRect(QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)), Qt::black);
}

SyncPairQrDialog::SyncPairQrDialog(QWidget* context, const SyncPairQrContent& content)
    : LedgerDialog(context, QStringLiteral("sync-pair-qr-dialog"), L10nScope::of(context).syncQrTitle(), {}, 380) {
    const AppLocalizations& l = L10nScope::of(context);
    // The code and its lines scroll on a short window; title and Close stay put.
    auto* scroll = new SyncDialogScroll(this);
    QWidget* body = scroll->body();
    QVBoxLayout* column = scroll->column();
    // Dark modules on a dark card do not scan, so the code always sits on a light plate.
    auto* plate = new QrPlate(body);
    auto* plateLayout = new QVBoxLayout(plate);
    // Without margins the plate is exactly as large as the code view, whose own inner margin
    // serves as the quiet zone.
    plateLayout->setContentsMargins(0, 0, 0, 0);
    code_ = new SyncQrCodeView(content.link, plate);
    plateLayout->addWidget(code_);
    column->addWidget(plate, 0, Qt::AlignHCenter);
    auto line = [&](const QString& key, const QString& text, TokenRole colour) {
        auto* label = reviewLabel(key, colour, 13, body);
        label->setWordWrap(true);
        label->setText(text);
        column->addWidget(label);
    };
    line(QStringLiteral("sync-pair-qr-endpoint"), content.address + QLatin1Char(':') + QString::number(content.port),
         &ThemeTokens::ink);
    line({}, l.syncQrValidity(), &ThemeTokens::meta);
    line({}, l.syncQrScanHint(), &ThemeTokens::meta);
    line({}, l.syncQrWarning(), &ThemeTokens::accentInk);
    cardLayout()->addWidget(scroll, 1);
    cardLayout()->addSpacing(8);
    auto* close = new DialogButton(QStringLiteral("sync-pair-qr-close"), l.syncQrClose(), DialogButton::Look::filled,
                                   card());
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    cardLayout()->addLayout(buttons);
}

} // namespace zp
