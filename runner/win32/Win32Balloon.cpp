/*
 * Shows the reminder balloon with the Windows shell. The first call creates a hidden message-only
 * window that owns the tray icon and receives the timer; later calls reuse both and start the
 * timer again. When it fires, the window procedure finds the state through the window's user data
 * and removes the icon. The state must therefore stay at its address until ShutdownReminderBalloon
 * has destroyed the window.
 */
#ifdef _WIN32

#include "runner/win32/Win32Balloon.h"

#include "runner/BalloonText.h"

#include <shellapi.h>

#include <cwchar>

namespace zp::runner::win32 {

namespace {

const wchar_t kSinkClassName[] = L"zenplot_pc_notify_sink";

template <size_t N>
void copyLimited(wchar_t (&field)[N], const std::wstring& text, size_t limit) {
    static_assert(N > 0);
    // Leaves room for the terminator: a limit of 127 in a field of 128 units is used as it is,
    // while a limit of 128 or more would become 127.
    size_t n = balloonTextLength(text.c_str(), text.size(), limit < N ? limit : N - 1);
    std::wmemcpy(field, text.c_str(), n);
    field[n] = L'\0';
}

HICON balloonIcon() {
    HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
    // Falls back to the system's stock icon when the program has no icon resource with this
    // number.
    return icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace

bool Utf8ToWide(const std::string& utf8, std::wstring& out) {
    out.clear();
    // The conversion call reports an error for a length of zero, so empty text is turned away
    // here, and an empty title or body ends as "ERR:bad_utf8".
    if (utf8.empty()) return false;
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (units <= 0) return false;
    out.resize(static_cast<size_t>(units));
    return ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), units) > 0;
}

std::string ShowReminderBalloon(BalloonState& state, const std::string& title, const std::string& body) {
    std::wstring wideTitle, wideBody;
    if (!Utf8ToWide(title, wideTitle) || !Utf8ToWide(body, wideBody)) return "ERR:bad_utf8";

    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!state.sinkWindow) {
        if (!state.sinkClassRegistered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = BalloonSinkProc;
            wc.hInstance = instance;
            wc.lpszClassName = kSinkClassName;
            // A class that already exists is used, but the flag stays false, so shutdown does not
            // unregister what this state did not register.
            if (::RegisterClassW(&wc))
                state.sinkClassRegistered = true;
            else if (::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
                return "ERR:create_window";
        }
        state.sinkWindow =
            ::CreateWindowExW(0, kSinkClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, &state);
        if (!state.sinkWindow) return "ERR:create_window";
    }

    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = state.sinkWindow;
    nid.uID = 1;
    nid.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
    nid.hIcon = balloonIcon();
    copyLimited(nid.szTip, wideTitle, kBalloonTipLimit);
    copyLimited(nid.szInfo, wideBody, kBalloonTextLimit);
    copyLimited(nid.szInfoTitle, wideTitle, kBalloonTitleLimit);
    nid.dwInfoFlags = NIIF_INFO;

    bool shown = false;
    if (state.iconAdded) shown = ::Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
    // A first balloon adds the icon. A later one also comes here when the change failed because
    // the shell no longer knows the icon, as after a restart of Explorer.
    if (!shown) shown = ::Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
    if (!shown) {
        RemoveBalloonIcon(state);
        return "ERR:shell_notify_icon";
    }
    state.iconAdded = true;

    // Setting a timer with the same window and number replaces the running one, so the time counts
    // from the latest balloon.
    if (::SetTimer(state.sinkWindow, kBalloonTimerId, kBalloonTimeoutMs, nullptr) == 0) {
        RemoveBalloonIcon(state);
        return "ERR:set_timer";
    }
    return "OK";
}

void RemoveBalloonIcon(BalloonState& state) {
    if (!state.iconAdded) return;
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = state.sinkWindow;
    nid.uID = 1;
    ::Shell_NotifyIconW(NIM_DELETE, &nid);
    state.iconAdded = false;
}

// The order is needed: removing the icon takes the window's handle, and a class cannot be
// unregistered while a window of it exists. A second call finds everything cleared and does
// nothing.
void ShutdownReminderBalloon(BalloonState& state) {
    if (state.sinkWindow) ::KillTimer(state.sinkWindow, kBalloonTimerId);
    RemoveBalloonIcon(state);
    if (state.sinkWindow) {
        ::DestroyWindow(state.sinkWindow);
        state.sinkWindow = nullptr;
    }
    if (state.sinkClassRegistered) {
        ::UnregisterClassW(kSinkClassName, ::GetModuleHandleW(nullptr));
        state.sinkClassRegistered = false;
    }
}

LRESULT CALLBACK BalloonSinkProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        // The state pointer given to CreateWindowExW arrives here, before the window can receive
        // its timer.
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_TIMER && wparam == kBalloonTimerId) {
        ::KillTimer(window, kBalloonTimerId);
        // Windows timers repeat, so the timer was stopped first; the next balloon sets it again.
        if (auto* state = reinterpret_cast<BalloonState*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            RemoveBalloonIcon(*state);
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

} // namespace zp::runner::win32

#endif
