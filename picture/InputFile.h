#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <memory>
#include <string>

namespace vireska {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// How long an open waits for another program to give up its lease on a file
// (on Windows: to stop holding it open without sharing).
inline constexpr std::chrono::milliseconds kLeaseWait{2000};

// Opens a regular file for reading, the name passed to the file system as it
// came, never blocking. Throws "Cannot open file" for a missing or unreadable
// file, a folder or any other kind of non-regular file, and for a file that
// another program's lease keeps for longer than kLeaseWait. On Windows the
// name is UTF-8, and device names (CON.jpg, NUL.bmp) are refused unopened.
FilePtr OpenInputFile(const std::string& fileName);

// The size of an opened file.
std::uint64_t FileSize(std::FILE* file, const std::string& fileName);

// Up to `size` bytes of a file from `offset` on, fewer where it ends; -1 on
// a read error (errno tells).
long long ReadUpTo(int fd, std::uint64_t offset, void* data, std::size_t size);

// Exactly `size` bytes from `offset` on, for readers that take only the
// parts of a file they need; false when the file ends before them.
bool ReadAt(std::FILE* file, std::uint64_t offset, void* data, std::size_t size,
            const std::string& fileName);

// The message for a file that cannot be opened or read.
std::string CannotOpenFile(const std::string& fileName);

} // namespace vireska
