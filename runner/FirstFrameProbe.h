#pragma once

#include <QMainWindow>

namespace zp::runner {

// Start-up benchmark only: with ZENPLOT_BENCH_QUIT_AFTER_FIRST_FRAME set, the program prints
// "zenplot.first-frame" once the window's content has been painted for the first time, and
// quits. Without the variable this does nothing.
void quitAfterFirstFrameIfAsked(QMainWindow& window);

} // namespace zp::runner
