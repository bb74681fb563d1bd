#include "apps/desktop/src/mobile/MobileUi.h"

#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/common/OverlayHost.h"
#include "core_domain/Clock.h"

#include <QDateTime>
#include <QDialog>
#include <QLabel>

namespace zp::mobile_ui {

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

QLabel* label(const QString& text, double pixelSize, const QColor& color, QWidget* parent, const QString& key) {
    auto* l = new QLabel(text, parent);
    if (!key.isEmpty()) l->setObjectName(key);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setFont(fontOf(sansFamilies(), pixelSize));
    setTextColor(l, color);
    return l;
}

void snack(QWidget* context, const QString& key, const QString& text) {
    // Sheets come and go: the message belongs to the screen under them.
    QWidget* host = context->window();
    while (qobject_cast<QDialog*>(host) && host->parentWidget()) host = host->parentWidget()->window();
    OverlayHost::of(host).showMessage(key, text);
}

int nowMinute() {
    const QTime t = QDateTime::fromMSecsSinceEpoch(nowMillis()).time();
    return t.hour() * 60 + t.minute();
}

} // namespace zp::mobile_ui
