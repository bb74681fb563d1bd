#pragma once

#include <QPoint>
#include <QString>

#include <optional>

class QMimeData;
class QObject;

namespace zp {

// A "kind:id" text dragged inside this process, and where the pointer held the dragged image.
struct DragPayload {
    QString text;
    QPoint grabOffset;
};

// The private type the grid accepts: other programs and plain text never reach a drop.
inline constexpr const char* dragPayloadMime = "application/x-zenplot-item";

// Data for a drag of kind ":" id, grabbed at grabOffset from the image's top-left corner.
QMimeData* makeDragPayload(const QString& text, const QPoint& grabOffset);
// The payload when the drag comes from a widget of this process, carries the private type
// and its text holds ":"; else none.
std::optional<DragPayload> acceptedPayload(const QMimeData* data, const QObject* source);

} // namespace zp
