/*
 * Turns asset paths into resource paths and renders the SVG found there into pixmaps and
 * multi-size icons.
 */
#include "apps/desktop/src/shell/ShellAssets.h"

#include "apps/desktop/src/shell/ShellPlatform.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace zp {

QString assetResourcePath(const QString& assetPath) {
    QString path = assetPath;
    // "assets/tray_icon_light.png" becomes ":/assets/tray_icon_light.svg"; a path with another
    // ending only gets the prefix.
    if (path.endsWith(QLatin1String(".png"))) path.chop(4), path += QLatin1String(".svg");
    return QStringLiteral(":/") + path;
}

bool assetExists(const QString& assetPath) { return QFile::exists(assetResourcePath(assetPath)); }

QPixmap assetPixmap(const QString& assetPath, const QSize& size) {
    QSvgRenderer renderer(assetResourcePath(assetPath));
    if (!renderer.isValid()) return {};
    QPixmap pixmap(size);
    // A new pixmap's content is undefined, so it is cleared before the drawing is painted over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon assetIcon(const QString& assetPath) {
    // Checked here because assetPixmap would just return null pixmaps, giving an empty icon
    // without an error.
    if (!assetExists(assetPath)) throw ShellPlatformError("asset not found: " + assetPath.toStdString());
    QIcon icon;
    for (int side : {16, 20, 24, 32, 48, 64}) icon.addPixmap(assetPixmap(assetPath, QSize(side, side)));
    return icon;
}

} // namespace zp
