#pragma once

#include "decoders/ByteSource.h"
#include "decoders/JpegMarkers.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vireska {

// A JPEG stream read byte by byte from an offset, for the decoders that
// parse it themselves: from memory without a copy, or from a file in 64 KiB
// steps by offset. Markers and segment lengths are read here, 0xff fill
// bytes skipped in one place. `stop` is looked at before each step.
class JpegStream {
public:
    struct EndOfData {}; // thrown where the bytes end
    struct Stopped {};   // thrown once `stop` is set

    JpegStream(const ByteSource& bytes, std::uint64_t from, const std::atomic<bool>* stop);

    unsigned Next()
    {
        if (at_ == end_)
            Fill();
        return data_[at_++];
    }
    void Skip(std::uint64_t n);
    unsigned U16()
    {
        const unsigned high = Next();
        return high << 8 | Next();
    }
    // Where the next byte lies in the stream.
    std::uint64_t Offset() const { return offset_ - (end_ - at_); }
    // The bytes in hand from the next on, for a reader that takes several
    // at once (Skip passes them); empty before the next step is read.
    std::span<const unsigned char> InHand() const { return {data_ + at_, end_ - at_}; }

    // A marker's code, its 0xff and fill bytes skipped; 0 where the bytes
    // there are no marker.
    unsigned NextMarker();
    // A segment's length without its own two bytes; -1 for a length under 2.
    long SegmentLength();
    // Entropy-coded data: the next byte (a stuffed 0xff as 0xff), or -1 at a
    // marker, whose code goes to `marker`. Inline: a scan's every byte.
    int NextDataByte(unsigned& marker)
    {
        const unsigned byte = Next();
        if (byte != jpeg::kMarkerByte)
            return int(byte);
        const unsigned code = AfterFill();
        if (code == 0)
            return int(jpeg::kMarkerByte); // a stuffed 0xff
        marker = code;
        return -1;
    }

private:
    void Fill();
    // After a marker's first 0xff: the byte after any fill bytes.
    unsigned AfterFill()
    {
        unsigned byte = Next();
        while (byte == jpeg::kMarkerByte)
            byte = Next();
        return byte;
    }

    const ByteSource bytes_;
    const std::atomic<bool>* stop_;
    std::vector<unsigned char> buffer_; // a file's bytes
    const unsigned char* data_ = nullptr;
    std::size_t at_ = 0, end_ = 0;
    std::uint64_t offset_ = 0; // where the next step starts
};

} // namespace vireska
