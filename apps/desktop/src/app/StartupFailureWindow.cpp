#include "apps/desktop/src/app/StartupFailureWindow.h"

#include "apps/desktop/src/app/StartupTexts.h"

#include <QApplication>
#include <QMessageBox>

namespace zp {

void showStartupFailure(const QString& reason, const QString& dataFolder, bool english) {
    // Without a widget application (a console tool) there is nobody to show it to.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMessageBox box(QMessageBox::Critical, startupText(StartupText::windowTitle, english), reason, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("startup-failure"));
    box.setInformativeText(startupText(StartupText::dataFolder, english) + dataFolder);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

} // namespace zp
