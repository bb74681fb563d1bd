/*
 * Packs a dragged item's text and grab point into mime data, and unpacks them at the drop after
 * checking where the drag came from. Both halves rely on the same two format names and the "x,y"
 * form of the offset, so they must change together.
 */
#include "apps/desktop/src/features/today/DayGridDrag.h"

#include <QMimeData>
#include <QStringList>

namespace zp {

namespace {
constexpr const char* grabOffsetMime = "application/x-zenplot-grab-offset";
} // namespace

QMimeData* makeDragPayload(const QString& text, const QPoint& grabOffset) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(dragPayloadMime), text.toUtf8());
    data->setData(QString::fromLatin1(grabOffsetMime),
                  QStringLiteral("%1,%2").arg(grabOffset.x()).arg(grabOffset.y()).toLatin1());
    return data;
}

std::optional<DragPayload> acceptedPayload(const QMimeData* data, const QObject* source) {
    // A drag from another program has no source object in this process.
    if (!data || !source || !data->hasFormat(QString::fromLatin1(dragPayloadMime))) return std::nullopt;
    DragPayload out;
    out.text = QString::fromUtf8(data->data(QString::fromLatin1(dragPayloadMime)));
    if (!out.text.contains(QLatin1Char(':'))) return std::nullopt;
    const QStringList offset = QString::fromLatin1(data->data(QString::fromLatin1(grabOffsetMime))).split(',');
    // A missing offset splits into one part and leaves grabOffset at (0, 0), so the drop still
    // counts.
    if (offset.size() == 2) out.grabOffset = QPoint(offset[0].toInt(), offset[1].toInt());
    return out;
}

} // namespace zp
