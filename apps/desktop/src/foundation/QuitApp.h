#pragma once

namespace zp {

// Ends the program through the current shell, or the event loop when there is none. Declared
// apart from the shell so that state (a snapshot restore) can end the program without it.
void quitApp();

} // namespace zp
