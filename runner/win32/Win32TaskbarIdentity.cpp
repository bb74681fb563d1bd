/*
 * Tells the taskbar how to relaunch a window's program and what to call it. ApplyTaskbarIdentity
 * turns the path from GetExecutablePath into a command, stores it and the name through
 * setStringProperty, and has WriteAumidDisplayName put the same name in the registry. Each step's
 * result lands in its own TaskbarSteps field, so a caller can tell which one failed.
 */
#ifdef _WIN32

#include "runner/win32/Win32TaskbarIdentity.h"

#include <objbase.h>
#include <propidl.h>
#include <propsys.h>
#include <shellapi.h>

#include <cwchar>

namespace zp::runner::win32 {

namespace {

// PKEY_AppUserModel_RelaunchCommand and PKEY_AppUserModel_RelaunchDisplayNameResource.
constexpr GUID kAppUserModelFormat = {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}};
const PROPERTYKEY kRelaunchCommandKey = {kAppUserModelFormat, 2};
const PROPERTYKEY kRelaunchDisplayNameKey = {kAppUserModelFormat, 4};

HRESULT setStringProperty(IPropertyStore* store, const PROPERTYKEY& key, const std::wstring& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // The copy must come from the COM allocator, because PropVariantClear below releases a
    // VT_LPWSTR with CoTaskMemFree.
    auto* copy = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
    if (!copy) return E_OUTOFMEMORY;
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    PROPVARIANT value{};
    value.vt = VT_LPWSTR;
    value.pwszVal = copy;
    const HRESULT hr = store->SetValue(key, value);
    ::PropVariantClear(&value);
    return hr;
}

} // namespace

std::wstring GetExecutablePath() {
    DWORD capacity = MAX_PATH;
    // A result as long as the buffer means the path was cut off, so the buffer doubles: 260, 520
    // and so on up to 33280. If that is still too short, the answer is empty.
    for (;;) {
        std::wstring buffer(capacity, L'\0');
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), capacity);
        if (n == 0) return {};
        if (n < capacity) {
            buffer.resize(n);
            return buffer;
        }
        if (capacity >= 32768) return {};
        capacity *= 2;
    }
}

HRESULT WriteAumidDisplayName(const std::wstring& name) {
    // Refused before the key is created, so an empty name leaves the registry untouched;
    // ApplyTaskbarIdentity then reports E_INVALIDARG in hrReg.
    if (name.empty()) return E_INVALIDARG;
    HKEY key = nullptr;
    LONG rc = ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\AppUserModelId\\com.zenplot.app", 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<unsigned long>(rc));
    rc = ::RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                          static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<unsigned long>(rc));
}

TaskbarSteps ApplyTaskbarIdentity(HWND window, const std::wstring& name) {
    TaskbarSteps steps;
    IPropertyStore* store = nullptr;
    steps.hrStore = ::SHGetPropertyStoreForWindow(window, IID_IPropertyStore, reinterpret_cast<void**>(&store));
    if (FAILED(steps.hrStore) || !store) {
        if (SUCCEEDED(steps.hrStore)) steps.hrStore = S_OK;
        return steps;
    }

    // Quoted, so a program folder with blanks relaunches the program and not a prefix of it.
    const std::wstring exe = GetExecutablePath();
    // Without a path no command is stored, and hrCmd keeps its initial value.
    if (!exe.empty()) steps.hrCmd = setStringProperty(store, kRelaunchCommandKey, L"\"" + exe + L"\"");

    if (!name.empty()) steps.hrName = setStringProperty(store, kRelaunchDisplayNameKey, name);

    steps.hrReg = WriteAumidDisplayName(name);
    steps.hrCommit = store->Commit();

    PROPVARIANT read{};
    steps.hrRead = store->GetValue(kRelaunchDisplayNameKey, &read);
    // The type and pointer are checked before the text is touched, and the lengths before the
    // characters, so the comparison stays inside both strings.
    steps.readbackOk = SUCCEEDED(steps.hrRead) && read.vt == VT_LPWSTR && read.pwszVal != nullptr &&
                       std::wcslen(read.pwszVal) == name.size() &&
                       std::wmemcmp(read.pwszVal, name.c_str(), name.size()) == 0;
    ::PropVariantClear(&read);

    store->Release();
    return steps;
}

} // namespace zp::runner::win32

#endif
