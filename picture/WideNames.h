#pragma once

// File names on Windows: UTF-8 through the program, UTF-16 at the system.
// (Windows only: WideNamesWindows.cpp.)
#include <string>

namespace vireska {

// Empty where `utf8` is no valid UTF-8.
std::wstring WideName(const std::string& utf8);

std::string Utf8Name(const std::wstring& wide);

} // namespace vireska
