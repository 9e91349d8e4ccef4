#include "tools/SystemFiles.h"

#include "picture/WideNames.h"

#include <io.h>
#include <windows.h>

using vireska::Utf8Name;
using vireska::WideName;

// The C runtime's own split of the UTF-16 command line (msvcrt.dll), as a
// wmain would get it. Not shell32's CommandLineToArgvW: loading shell32 and
// all it pulls in costs a decode under Wine a fifth of a second.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expand,
                              int* startInfo);

// argv holds the names in the ANSI code page, which cannot spell every name:
// they are taken from the UTF-16 command line instead.
std::vector<std::string> CommandArguments(int, char**)
{
    int argc = 0, startInfo = 0;
    wchar_t** argv = nullptr;
    wchar_t** env = nullptr;
    std::vector<std::string> arguments;
    if (__wgetmainargs(&argc, &argv, &env, 0, &startInfo) < 0 || argv == nullptr)
        return arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8Name(argv[i]));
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
