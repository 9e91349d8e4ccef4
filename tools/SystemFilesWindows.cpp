#include "tools/SystemFiles.h"

#include "picture/WideNames.h"

#include <io.h>
#include <windows.h>

#include <shellapi.h> // after windows.h, which it needs

using vireska::Utf8Name;
using vireska::WideName;

// argv holds the names in the ANSI code page, which cannot spell every name:
// they are taken from the UTF-16 command line instead.
std::vector<std::string> CommandArguments(int, char**)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8Name(argv[i]));
    LocalFree(argv);
    return arguments;
}

std::FILE* CreateOutputFile(const std::string& path, bool& regular)
{
    std::FILE* out = _wfopen(WideName(path).c_str(), L"wb");
    regular =
        out && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fileno(out)))) == FILE_TYPE_DISK;
    return out;
}

void RemoveOutputFile(const std::string& path)
{
    _wremove(WideName(path).c_str());
}
