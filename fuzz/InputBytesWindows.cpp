#include "fuzz/InputBytes.h"

#include "picture/WideNames.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace {

const std::wstring& TemporaryName()
{
    static const std::wstring name = [] {
        wchar_t folder[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH + 1, folder) == 0)
            std::abort();
        return std::wstring(folder) + L"vireska-fuzz-" + std::to_wstring(GetCurrentProcessId()) +
               L".bmp";
    }();
    return name;
}

} // namespace

// A file in the user's temporary folder, named for this process and removed
// when it ends; its name as the picture core takes it, in UTF-8.
std::string AsFile(const std::uint8_t* data, std::size_t size)
{
    static const std::string name = [] {
        std::atexit([] { DeleteFileW(TemporaryName().c_str()); });
        return vireska::Utf8Name(TemporaryName());
    }();
    std::FILE* f = _wfopen(TemporaryName().c_str(), L"wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    return name;
}
