/*
 * Opens and removes the decoder's output and hands over its arguments, passing names to the C
 * library byte for byte.
 */
#include "tools/SystemFiles.h"

#include <sys/stat.h>

std::vector<std::string> CommandArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::FILE* CreateOutputFile(const std::string& path, bool& regular)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    struct stat info {};
    // A failed open also leaves this false.
    regular = out && fstat(fileno(out), &info) == 0 && S_ISREG(info.st_mode);
    return out;
}

void RemoveOutputFile(const std::string& path)
{
    std::remove(path.c_str());
}
