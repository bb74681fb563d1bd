#pragma once

#ifdef _WIN32

#include "runner/win32/Win32Target.h"

#include <string>

namespace zp::runner::win32 {

// The reminder balloon's temporary tray icon, owned by a message-only sink window.
struct BalloonState {
    HWND sinkWindow = nullptr;
    bool iconAdded = false;
    bool sinkClassRegistered = false;
};

inline constexpr UINT_PTR kBalloonTimerId = 31745;  // 0x7C01
inline constexpr UINT kBalloonTimeoutMs = 10000;

// Lenient: invalid bytes become replacement characters; false for an empty text or no result.
bool Utf8ToWide(const std::string& utf8, std::wstring& out);

// "OK" or "ERR:" and the failed step: bad_utf8, create_window, shell_notify_icon, set_timer.
std::string ShowReminderBalloon(BalloonState& state, const std::string& title, const std::string& body);
void RemoveBalloonIcon(BalloonState& state);
// Timer, icon, sink window and class go; a second call does nothing.
void ShutdownReminderBalloon(BalloonState& state);
LRESULT CALLBACK BalloonSinkProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace zp::runner::win32

#endif
