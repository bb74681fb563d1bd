#include "apps/desktop/src/widgets/common/ScrimDialog.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/theme/AppTheme.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zp {

namespace {

class DialogCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.fillPath(box, t.card);
        p.setPen(QPen(t.ink, 1));
        p.drawPath(box);
    }
};

} // namespace

ScrimDialog::ScrimDialog(QWidget* context)
    : QDialog(context, Qt::Dialog | Qt::FramelessWindowHint),
      window_(context ? context->window() : nullptr), card_(new DialogCard(this)),
      cardLayout_(new QVBoxLayout(card_)) {
    setModal(true);
    // Parented to the context itself, so the string table and theme above it are found through
    // the dialog; being a window of its own, it takes the palette and font explicitly.
    if (const AppTheme* theme = AppTheme::of(context)) {
        setPalette(theme->palette);
        setFont(theme->text.bodyMedium.font);
    }
    card_->setObjectName(QStringLiteral("dialog-card"));
    cardLayout_->setContentsMargins(20, 18, 20, 14);
    cardLayout_->setSpacing(10);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(card_);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    if (window_) setGeometry(QRect(window_->mapToGlobal(QPoint(0, 0)), window_->size()));
}

void ScrimDialog::showEvent(QShowEvent* event) {
    if (window_ && window_->isVisible()) {
        behind_ = window_->grab().toImage();
        setGeometry(QRect(window_->mapToGlobal(QPoint(0, 0)), window_->size()));
    }
    QDialog::showEvent(event);
}

void ScrimDialog::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    if (!behind_.isNull()) p.drawImage(rect(), behind_);
    else p.fillRect(rect(), t.paper);
    QColor scrim = t.shadow;
    scrim.setAlphaF(0.32);
    p.fillRect(rect(), scrim);
}

void ScrimDialog::mousePressEvent(QMouseEvent* event) {
    if (!card_->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

} // namespace zp
