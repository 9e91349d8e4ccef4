#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace vireska {

// The steps a stream is read in: large ones where libjpeg reads a file (few
// reads, not 4 KiB ones), smaller ones where our own code parses it.
inline constexpr std::size_t kFileStep = std::size_t(256) << 10;
inline constexpr std::size_t kParseStep = std::size_t(64) << 10;

// A JPEG stream's bytes, at offsets from its start: in memory, or in a file
// read by offset (ReadUpTo), which leaves the file's own position alone.
struct JpegBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0; // for a file, how much it held when opened
    int fd = -1;

    // A file's stream, from its start; bytes in memory.
    static JpegBytes OfFile(std::FILE* file);
    static JpegBytes InMemory(const unsigned char* data, std::size_t size)
    {
        return {data, size, -1};
    }

    // Up to n bytes from offset on; fewer at the end or on a read error.
    std::size_t Read(std::uint64_t offset, unsigned char* to, std::size_t n) const;

    // Up to `step` bytes from offset on, for a reader going through the
    // stream: in memory where they lie, without a copy; from a file read
    // into `buffer`. Empty at the end or on a read error.
    std::span<const unsigned char> Step(std::uint64_t offset, std::size_t step,
                                        std::vector<unsigned char>& buffer) const;
};

} // namespace vireska
