#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vireska {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading, the name passed to the file system as it
// came. Throws "Cannot open file" for a missing or unreadable file, a folder
// or any other kind of non-regular file.
FilePtr OpenInputFile(const std::string& fileName);

// The whole of an opened file.
std::vector<unsigned char> ReadAll(std::FILE* file, const std::string& fileName);

// The message for a file that cannot be opened or read.
std::string CannotOpenFile(const std::string& fileName);

} // namespace vireska
