#include "apps/desktop/src/mobile/MobileSheet.h"

#include "apps/desktop/src/mobile/MobileUi.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zp {

void Dialogs::openSheet(QWidget*, QDialog* sheet) { sheet->open(); }

MobileSheet::MobileSheet(const QString& key, const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(key);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const ThemeTokens& t = ThemeTokens::of(parent);
    QPalette p = palette();
    p.setColor(QPalette::Window, t.card);
    setPalette(p);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 22, 18, 18);
    column->setSpacing(10);
    title_ = mobile_ui::label(title, 17, t.ink, this);
    title_->setFont(fontOf(sansFamilies(), 17, QFont::DemiBold));
    column->addWidget(title_);
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    column->addLayout(body_);
    column->addStretch();
}

void MobileSheet::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeTokens::of(this).lineStrong);
    painter.drawRoundedRect(QRectF((width() - 36) / 2.0, 8, 36, 4), 2, 2);
}

void openMobileSheet(ProviderContainer& container, QWidget* context, QDialog* sheet) {
    container.read(dialogsProvider)->openSheet(context, sheet);
}

} // namespace zp
