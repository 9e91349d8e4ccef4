/*
 * Serves reads by offset from memory or a file, chosen by whether fd is negative; size bounds only
 * the memory reads.
 */
#include "decoders/JpegBytes.h"

#include "picture/InputFile.h"

#include <algorithm>
#include <cstring>

namespace vireska {

JpegBytes JpegBytes::OfFile(std::FILE* file)
{
    // The descriptor stays the FILE's, so that must remain open while this is read.
    return {nullptr, std::size_t(FileSize(file, {})), fileno(file)};
}

std::span<const unsigned char> JpegBytes::Step(std::uint64_t offset, std::size_t step,
                                               std::vector<unsigned char>& buffer) const
{
    if (fd < 0) {
        if (offset >= size)
            return {};
        // With size 100, offset 90 and step 64 this gives 10 bytes; the check above keeps the
        // subtraction from wrapping.
        return {data + offset, std::size_t(std::min<std::uint64_t>(step, size - offset))};
    }
    // Overwrites what an earlier step's span into this buffer showed.
    buffer.resize(step);
    return {buffer.data(), Read(offset, buffer.data(), step)};
}

std::size_t JpegBytes::Read(std::uint64_t offset, unsigned char* to, std::size_t n) const
{
    if (fd < 0) {
        if (offset >= size)
            return 0;
        n = std::size_t(std::min<std::uint64_t>(n, size - offset));
        std::memcpy(to, data + offset, n);
        return n;
    }
    const long long got = ReadUpTo(fd, offset, to, n);
    return got < 0 ? 0 : std::size_t(got); // a read error ends the data as the file's end does
}

} // namespace vireska
