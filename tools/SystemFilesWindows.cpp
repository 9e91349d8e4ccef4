#include "SystemFiles.h"

#include <io.h>
#include <windows.h>
#include <shellapi.h>

namespace {

std::wstring Wide(const std::string& name)
{
    std::wstring wide(name.size(), L'\0');
    wide.resize(std::size_t(
        MultiByteToWideChar(CP_UTF8, 0, name.data(), int(name.size()), wide.data(), int(wide.size()))));
    return wide;
}

std::string Utf8(const wchar_t* name)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

} // namespace

// argv holds the names in the ANSI code page, which cannot spell every name:
// they are taken from the UTF-16 command line instead.
std::vector<std::string> CommandArguments(int, char**)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8(argv[i]));
    LocalFree(argv);
    return arguments;
}

std::FILE* CreateOutputFile(const std::string& path, bool& regular)
{
    std::FILE* out = _wfopen(Wide(path).c_str(), L"wb");
    regular = out && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fileno(out)))) == FILE_TYPE_DISK;
    return out;
}

void RemoveOutputFile(const std::string& path)
{
    _wremove(Wide(path).c_str());
}
