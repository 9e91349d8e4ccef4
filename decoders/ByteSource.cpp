/*
 * Serves bytes by offset, from memory or from a file descriptor; a negative fd_ marks memory. Step
 * lends memory directly but reads a file through Read, which turns ReadUpTo's -1 into 0. No
 * position is kept between calls, and neither the memory nor the FILE is owned here, so both must
 * outlive the source.
 */
#include "decoders/ByteSource.h"

#include "picture/InputFile.h"

#include <algorithm>
#include <cstring>

namespace vireska {

ByteSource ByteSource::OfFile(std::FILE* file, const std::string& fileName)
{
    return ByteSource(nullptr, std::size_t(FileSize(file, fileName)), fileno(file));
}

std::span<const unsigned char> ByteSource::Step(std::uint64_t offset, std::size_t step,
                                                std::vector<unsigned char>& buffer) const
{
    if (fd_ < 0) {
        if (offset >= size_)
            return {};
        return {data_ + offset, std::size_t(std::min<std::uint64_t>(step, size_ - offset))};
    }
    buffer.resize(step);
    return {buffer.data(), Read(offset, buffer.data(), step)};
}

long long ByteSource::ReadUpTo(std::uint64_t offset, unsigned char* to, std::size_t n) const
{
    if (fd_ >= 0)
        return vireska::ReadUpTo(fd_, offset, to, n);
    if (offset >= size_)
        return 0;
    // With 100 bytes held, 64 asked for at offset 90 give 10; the test above keeps the subtraction
    // from wrapping.
    n = std::size_t(std::min<std::uint64_t>(n, size_ - offset));
    std::memcpy(to, data_ + offset, n);
    return static_cast<long long>(n);
}

std::size_t ByteSource::Read(std::uint64_t offset, unsigned char* to, std::size_t n) const
{
    const long long got = ReadUpTo(offset, to, n);
    return got < 0 ? 0 : std::size_t(got);
}

} // namespace vireska
