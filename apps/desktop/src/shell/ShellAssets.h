#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zp {

// The program refers to its pictures by asset path ("assets/tray_icon_light.png"); the
// pictures themselves are SVG drawings compiled into the program's resources.
QString assetResourcePath(const QString& assetPath);
bool assetExists(const QString& assetPath);
// The picture at a size in device pixels; a null pixmap when the asset does not exist.
QPixmap assetPixmap(const QString& assetPath, const QSize& size);
// Sizes for the tray; throws ShellPlatformError when the asset does not exist.
QIcon assetIcon(const QString& assetPath);

} // namespace zp
