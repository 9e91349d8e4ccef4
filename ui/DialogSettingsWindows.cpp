#include "DialogSettings.h"

#include <string>
#include <vector>
#include <windows.h>

namespace vireska {

namespace {

// Qt's file dialog keeps its state in the registry, in one key of values
// that every Qt program shares and that no path redirects (Qt 6.4 opens it
// in the native format whatever the default). The key is read as it stands
// and put back exactly once the dialog is gone: its values, or its absence
// and that of the keys above it.
constexpr const wchar_t* kKeys[] = {L"Software\\QtProject", L"Software\\QtProject\\OrganizationDefaults",
                                    L"Software\\QtProject\\OrganizationDefaults\\FileDialog"};

struct Value {
    std::wstring name;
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

std::vector<Value> ValuesOf(HKEY key)
{
    std::vector<Value> values;
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0; i < count; ++i) {
        Value v;
        std::wstring name(longestName + 1, L'\0');
        DWORD nameSize = longestName + 1;
        v.data.resize(longestData);
        DWORD dataSize = longestData;
        if (RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &v.type, v.data.data(), &dataSize) !=
            ERROR_SUCCESS)
            continue;
        name.resize(nameSize);
        v.name = name;
        v.data.resize(dataSize);
        values.push_back(std::move(v));
    }
    return values;
}

} // namespace

struct DialogSettingsGuard::Saved {
    bool existed[3] = {};
    std::vector<Value> values; // of the dialog's own key
};

DialogSettingsGuard::DialogSettingsGuard() : saved_(std::make_unique<Saved>())
{
    for (int i = 0; i < 3; ++i)
        saved_->existed[i] = KeyExists(kKeys[i]);
    HKEY key = nullptr;
    if (saved_->existed[2] && RegOpenKeyExW(HKEY_CURRENT_USER, kKeys[2], 0, KEY_READ, &key) == ERROR_SUCCESS) {
        saved_->values = ValuesOf(key);
        RegCloseKey(key);
    }
}

DialogSettingsGuard::~DialogSettingsGuard()
{
    if (!saved_->existed[2]) {
        for (int i = 2; i >= 0 && !saved_->existed[i]; --i) {
            RegDeleteTreeW(HKEY_CURRENT_USER, kKeys[i]);
            RegDeleteKeyW(HKEY_CURRENT_USER, kKeys[i]);
        }
        return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeys[2], 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    for (const Value& now : ValuesOf(key))
        RegDeleteValueW(key, now.name.c_str());
    for (const Value& v : saved_->values)
        RegSetValueExW(key, v.name.c_str(), 0, v.type, v.data.data(), DWORD(v.data.size()));
    RegCloseKey(key);
}

} // namespace vireska
