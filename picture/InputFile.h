#pragma once

#include <cstddef>
#include <cstdint>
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

// Opens a file as OpenInputFile does and reads the whole of it.
FileContents ReadWholeFile(const std::string& fileName);

// The size of an opened file.
std::uint64_t FileSize(std::FILE* file, const std::string& fileName);

// Exactly `size` bytes from `offset` on, for readers that take only the
// parts of a file they need; false when the file ends before them.
bool ReadAt(std::FILE* file, std::uint64_t offset, void* data, std::size_t size,
            const std::string& fileName);

// The message for a file that cannot be opened or read.
std::string CannotOpenFile(const std::string& fileName);

} // namespace vireska
