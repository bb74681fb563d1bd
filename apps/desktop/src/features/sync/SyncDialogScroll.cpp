#include "apps/desktop/src/features/sync/SyncDialogScroll.h"

#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// Below this the body is no use; a window shorter still cuts the card.
constexpr int kLeastHeight = 96;

} // namespace

SyncDialogScroll::SyncDialogScroll(ScrimDialog* dialog) : QScrollArea(dialog->card()) {
    const QMargins pad = dialog->cardLayout()->contentsMargins();
    contentWidth_ = dialog->card()->minimumWidth() - pad.left() - pad.right();
    setObjectName(QStringLiteral("sync-dialog-scroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(dialog->cardLayout()->spacing());
    setBareScrollContent(this, content);
    content->installEventFilter(this);
}

bool SyncDialogScroll::eventFilter(QObject* watched, QEvent* event) {
    // A line shown or hidden in the body (an error) changes how tall the dialog wants to be.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

int SyncDialogScroll::contentHeight() const {
    const QWidget* content = widget();
    // Wrapped lines make the height depend on the width the body gets.
    return content->hasHeightForWidth() ? content->heightForWidth(contentWidth_) : content->sizeHint().height();
}

// Unlike QScrollArea's own hint this is not capped, so a roomy window shows the whole body.
QSize SyncDialogScroll::sizeHint() const { return {contentWidth_, contentHeight()}; }

QSize SyncDialogScroll::minimumSizeHint() const { return {contentWidth_, std::min(contentHeight(), kLeastHeight)}; }

} // namespace zp
