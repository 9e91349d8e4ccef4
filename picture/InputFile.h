#pragma once

#include <cstddef>
#include <cstdio>

#include "PictureMemory.h"
#include <memory>
#include <string>

namespace vireska {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading, the name passed to the file system as it
// came. Throws "Cannot open file" for a missing or unreadable file, a folder
// or any other kind of non-regular file.
FilePtr OpenInputFile(const std::string& fileName);

// The whole of an opened file, read into memory of its own, so that nothing
// another program does to the file later can reach the decoder.
struct FileContents {
    PictureMemory data;
    std::size_t size = 0;
};
FileContents ReadAll(std::FILE* file, const std::string& fileName);

// The message for a file that cannot be opened or read.
std::string CannotOpenFile(const std::string& fileName);

} // namespace vireska
