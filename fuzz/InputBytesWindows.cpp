#include "InputBytes.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace {

std::wstring TemporaryFile()
{
    wchar_t folder[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, folder) == 0)
        std::abort();
    return std::wstring(folder) + L"vireska-fuzz-" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
}

const std::wstring& WideName()
{
    static const std::wstring name = TemporaryFile();
    return name;
}

} // namespace

// A file in the user's temporary folder, named for this process and removed
// when it ends; its name as the picture core takes it, in UTF-8.
std::string AsFile(const std::uint8_t* data, std::size_t size)
{
    static const std::string name = [] {
        std::atexit([] { DeleteFileW(WideName().c_str()); });
        const std::wstring& wide = WideName();
        std::string utf8(wide.size() * 3, '\0');
        utf8.resize(std::size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(),
                                                    int(utf8.size()), nullptr, nullptr)));
        return utf8;
    }();
    std::FILE* f = _wfopen(WideName().c_str(), L"wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    return name;
}
