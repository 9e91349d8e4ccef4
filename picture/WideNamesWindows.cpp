/*
 * Converts file names between UTF-8 and UTF-16 with two Windows calls each way: the first, given
 * no output buffer, returns the length needed, and the second fills a string of that length.
 */
#include "picture/WideNames.h"

#include <windows.h>

namespace vireska {

std::wstring WideName(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()),
                                      nullptr, 0);
    std::wstring wide(std::size_t(n), L'\0');
    // n is 0 both for an empty name and for a failed conversion, so either gives an empty string.
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()),
                            wide.data(), n);
    return wide;
}

std::string Utf8Name(const std::wstring& wide)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(std::size_t(n), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr,
                            nullptr);
    return utf8;
}

} // namespace vireska
