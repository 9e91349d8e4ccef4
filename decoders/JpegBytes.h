#pragma once

#include <cstddef>
#include <cstdint>

namespace vireska {

// A JPEG stream's bytes, at offsets from its start: in memory, or in a file
// read by offset (ReadUpTo), which leaves the file's own position alone.
struct JpegBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0; // for a file, how much it held when opened
    int fd = -1;
    std::uint64_t base = 0; // where the stream starts in the file

    // Up to n bytes from offset on; fewer at the end or on a read error.
    std::size_t Read(std::uint64_t offset, unsigned char* to, std::size_t n) const;
};

} // namespace vireska
