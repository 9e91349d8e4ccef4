#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vireska {

// The steps a stream is read in: large ones where libjpeg reads a file (few
// reads, not 4 KiB ones), smaller ones where our own code parses it.
inline constexpr std::size_t kFileStep = std::size_t(256) << 10;
inline constexpr std::size_t kParseStep = std::size_t(64) << 10;

// A stream's bytes, at offsets from its start: in memory, or in a file read
// by offset (ReadUpTo), which leaves the file's own position alone.
class ByteSource {
public:
    // A file's stream, from its start (`fileName` names it where its size
    // cannot be had); bytes in memory.
    static ByteSource OfFile(std::FILE* file, const std::string& fileName = {});
    static ByteSource InMemory(const unsigned char* data, std::size_t size)
    {
        return ByteSource(data, size, -1);
    }

    // How many bytes there are; for a file, how many it held when opened.
    std::size_t Size() const { return size_; }
    // Whether Step needs a buffer of its own: the bytes are not in memory.
    bool StepsIntoBuffer() const { return fd_ >= 0; }

    // Up to n bytes from offset on; fewer at the end, -1 on a read error
    // (errno tells).
    long long ReadUpTo(std::uint64_t offset, unsigned char* to, std::size_t n) const;
    // The same, a read error ending the data as the end does.
    std::size_t Read(std::uint64_t offset, unsigned char* to, std::size_t n) const;

    // Up to `step` bytes from offset on, for a reader going through the
    // stream: in memory where they lie, without a copy; from a file read
    // into `buffer`. Empty at the end or on a read error.
    std::span<const unsigned char> Step(std::uint64_t offset, std::size_t step,
                                        std::vector<unsigned char>& buffer) const;

private:
    ByteSource(const unsigned char* data, std::size_t size, int fd)
        : data_(data), size_(size), fd_(fd)
    {
    }

    const unsigned char* data_;
    std::size_t size_;
    int fd_;
};

} // namespace vireska
