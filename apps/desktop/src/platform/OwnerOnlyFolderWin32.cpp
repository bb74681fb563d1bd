/*
 * Creates a folder that grants access to the current user alone, by turning the user's SID into a
 * security descriptor and passing that to CreateDirectoryW. Failures come back as the system's
 * message text.
 */
#ifdef _WIN32

#include "apps/desktop/src/platform/OwnerOnlyFolderWin32.h"

#include <windows.h>
#include <sddl.h>

namespace zp {

namespace {

std::wstring systemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores its own buffer's address through the pointer, which
    // LocalFree must release. A code without a message, say 1234567, becomes "error 1234567".
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}

// The current user's SID as text ("S-1-5-21-...").
bool currentUserSid(std::wstring& sid, DWORD& error) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        error = GetLastError();
        return false;
    }
    DWORD size = 0;
    // This first call is expected to fail; it only reports the size needed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // Rounds up to whole characters: 45 bytes give 23 wchar_t, which is 46 bytes.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    bool ok = GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != 0;
    // Read before CloseHandle, which may overwrite the last error.
    if (!ok) error = GetLastError();
    CloseHandle(token);
    if (!ok) return false;
    wchar_t* text = nullptr;
    // The SID pointer leads into buffer, so buffer must live until the conversion is done.
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        error = GetLastError();
        return false;
    }
    sid = text;
    LocalFree(text);
    return true;
}

} // namespace

bool CreateOwnerOnlyDirectory(const std::wstring& path, std::wstring& error) {
    std::wstring sid;
    DWORD code = 0;
    if (!currentUserSid(sid, code)) {
        error = systemErrorText(code);
        return false;
    }
    // Protected DACL: full control for this user, inherited by files and subfolders.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // For a SID of S-1-5-21-1-2-3-1001 the text reads "D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)".
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        error = systemErrorText(GetLastError());
        return false;
    }
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;
    // The descriptor is applied at creation, so there is no moment at which the new folder has
    // inherited permissions.
    BOOL created = CreateDirectoryW(path.c_str(), &attributes);
    // Saved before LocalFree can change it.
    DWORD last = GetLastError();
    LocalFree(descriptor);
    if (!created && last != ERROR_ALREADY_EXISTS) {
        error = systemErrorText(last);
        return false;
    }
    return true;
}

} // namespace zp

#endif
