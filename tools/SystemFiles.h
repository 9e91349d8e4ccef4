#pragma once

#include <cstdio>
#include <string>
#include <vector>

// What vireska-decode asks of the system, one file per platform: names are
// UTF-8 throughout, as the picture core takes them.

// The command line's arguments after the program's name.
std::vector<std::string> CommandArguments(int argc, char** argv);

// Opens `path` for writing; `regular` tells whether it is a regular file
// (one that may be removed again when decoding fails).
std::FILE* CreateOutputFile(const std::string& path, bool& regular);

void RemoveOutputFile(const std::string& path);
