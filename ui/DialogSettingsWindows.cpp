#include "ui/DialogSettings.h"

#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace vireska {

namespace {

// Qt's file dialog keeps its state in the registry, in one key of values
// that every Qt program shares and that no path redirects (Qt 6.4 opens it
// in the native format whatever the default). What the dialog writes there
// is put back once it is gone: each of its values as it was, or absent, and
// each key on the way that it made, where nothing else is in it by then.
// Other programs write under the same keys, before and while the dialog is
// open: none of theirs is touched.
constexpr const wchar_t* kKeys[] = {L"Software\\QtProject",
                                    L"Software\\QtProject\\OrganizationDefaults",
                                    L"Software\\QtProject\\OrganizationDefaults\\FileDialog"};
constexpr int kDialogKey = 2;

// The values QFileDialog saves (qfiledialog.cpp, saveSettings).
constexpr const wchar_t* kDialogValues[] = {L"sidebarWidth", L"shortcuts",   L"treeViewHeader",
                                            L"history",      L"lastVisited", L"viewMode",
                                            L"qtVersion"};

struct Value {
    DWORD type = 0;
    std::vector<BYTE> data;
};

bool KeyExists(const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::optional<Value> ValueOf(HKEY key, const wchar_t* name)
{
    Value v;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &v.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    v.data.resize(size);
    if (RegQueryValueExW(key, name, nullptr, &v.type, v.data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    v.data.resize(size);
    return v;
}

// Removes a key only while it holds neither a value nor a key.
void RemoveIfEmpty(const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD keys = 0, values = 0;
    const bool empty =
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                         nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        keys == 0 && values == 0;
    RegCloseKey(key);
    if (empty)
        RegDeleteKeyW(HKEY_CURRENT_USER, path);
}

} // namespace

struct DialogSettingsGuard::Saved {
    bool existed[3] = {};
    std::optional<Value> values[std::size(kDialogValues)]; // as the dialog found them
};

DialogSettingsGuard::DialogSettingsGuard() : saved_(std::make_unique<Saved>())
{
    for (int i = 0; i < 3; ++i)
        saved_->existed[i] = KeyExists(kKeys[i]);
    HKEY key = nullptr;
    if (saved_->existed[kDialogKey] &&
        RegOpenKeyExW(HKEY_CURRENT_USER, kKeys[kDialogKey], 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (std::size_t i = 0; i < std::size(kDialogValues); ++i)
            saved_->values[i] = ValueOf(key, kDialogValues[i]);
        RegCloseKey(key);
    }
}

DialogSettingsGuard::~DialogSettingsGuard()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeys[kDialogKey], 0, KEY_READ | KEY_WRITE, &key) ==
        ERROR_SUCCESS) {
        for (std::size_t i = 0; i < std::size(kDialogValues); ++i) {
            const std::optional<Value>& v = saved_->values[i];
            if (v)
                RegSetValueExW(key, kDialogValues[i], 0, v->type, v->data.data(),
                               DWORD(v->data.size()));
            else
                RegDeleteValueW(key, kDialogValues[i]);
        }
        RegCloseKey(key);
    }
    for (int i = kDialogKey; i >= 0; --i)
        if (!saved_->existed[i])
            RemoveIfEmpty(kKeys[i]);
}

} // namespace vireska
