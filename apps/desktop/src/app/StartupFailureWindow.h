#pragma once

#include <QString>

namespace zp {

// Tells a user who started the program from a menu (and so sees no standard error) why start-up
// failed: the reason and the data folder, in the start-up language. Modal; returns once the box
// is closed. The box is named "startup-failure".
void showStartupFailure(const QString& reason, const QString& dataFolder, bool english);

} // namespace zp
