#pragma once

// Huffman decoding of entropy-coded data, as libjpeg's jdhuff does it: the
// tables, the bit reader over a stream, and symbol decoding, with the end of
// the data and markers handled the way libjpeg handles them.
#include "decoders/JpegStream.h"

#include <array>
#include <cstdint>

namespace vireska {

// A Huffman table: codes of up to 9 bits from a table, longer ones by their
// lengths' code ranges, as the standard's decoding procedure.
struct HuffmanTable {
    bool defined = false;
    std::array<std::uint16_t, 512> fast{}; // length << 8 | symbol; 0: a longer code
    std::array<int, 17> maxCode{};         // the largest code of each length, -1 if none
    std::array<int, 17> firstIndex{};      // symbols index minus the first code of each length
    std::array<std::uint8_t, 256> symbols{};
};

// Whether codes of these lengths (counts[1..16]) fit, as libjpeg requires of
// a table it uses: no more than each length allows, and none all ones.
bool CodesFit(const std::array<int, 17>& counts);

// Builds `t` from the counts and its symbols, filled in already; false,
// leaving it undefined, where the codes do not fit.
bool BuildTable(HuffmanTable& t, const std::array<int, 17>& counts);

// The entropy-coded bits of a scan, up to the marker that ends them; past
// it, zero bits, which a block may look at but never take. A block that
// needs bits past the data's end throws JpegStream::EndOfData.
class BitReader {
public:
    explicit BitReader(JpegStream& bytes) : bytes_(bytes) {}

    unsigned Peek(int n)
    {
        if (count_ < n)
            Refill();
        return unsigned(bits_ >> (count_ - n)) & ((1u << n) - 1);
    }
    // Only bits in hand (Peek them first).
    void Take(int n)
    {
        if (n > real_) {
            if (ended_)
                throw JpegStream::EndOfData{}; // a block goes short: the file ended in the scan
            // A marker cut the data short: as libjpeg, this MCU reads on in
            // zero bits and the rest of the segment is left zero.
            short_ = true;
            real_ = n;
        }
        count_ -= n;
        real_ -= n;
    }
    unsigned Get(int n)
    {
        const unsigned v = Peek(n);
        Take(n);
        return v;
    }
    bool Short() const { return short_; }
    bool Ended() const { return ended_; }
    // A new segment after a restart marker. As libjpeg, it starts with data
    // again even when it is empty: its first MCU then reads zero bits.
    void Restart() { short_ = false; }
    // After a scan or at a restart: the marker that follows the data; an EOI
    // where the file ends, as libjpeg makes one up there; 0 where data the
    // blocks did not use comes first.
    unsigned Marker();

private:
    // As many bytes as the buffer takes, so that most blocks need none.
    void Refill()
    {
        while (count_ <= 56) {
            bits_ <<= 8;
            count_ += 8;
            if (stopped_)
                continue;
            const int byte = NextDataByte();
            if (byte < 0)
                continue;
            bits_ |= unsigned(byte);
            real_ += 8;
        }
    }

    // The next byte of data, or -1 where a marker or the end stops it.
    int NextDataByte()
    {
        try {
            const int byte = bytes_.NextDataByte(marker_);
            if (byte >= 0)
                return byte;
        } catch (const JpegStream::EndOfData&) {
            ended_ = true;
        }
        stopped_ = true;
        return -1;
    }

    JpegStream& bytes_;
    std::uint64_t bits_ = 0;
    int count_ = 0; // bits in bits_, real ones first
    int real_ = 0;  // of which came from the data
    bool stopped_ = false, ended_ = false;
    bool short_ = false; // the segment's data ran out before its blocks
    unsigned marker_ = 0;
};

// The DC difference a category and its extra bits give (HUFF_EXTEND).
inline int ExtendDc(unsigned extra, int category)
{
    if (category == 0)
        return 0;
    return extra < (1u << (category - 1)) ? int(extra) - (1 << category) + 1 : int(extra);
}

// The next symbol of table `t`. No such code (damaged data, the padding
// before a marker) reads 17 bits and gives 0, as libjpeg.
inline int DecodeSymbol(BitReader& bits, const HuffmanTable& t)
{
    const std::uint16_t entry = t.fast[bits.Peek(9)];
    if (entry != 0) {
        bits.Take(entry >> 8);
        return entry & 0xff;
    }
    for (int length = 10; length <= 16; ++length) {
        const int code = int(bits.Peek(length));
        if (code <= t.maxCode[std::size_t(length)]) {
            bits.Take(length);
            return t.symbols[std::size_t(code + t.firstIndex[std::size_t(length)])];
        }
    }
    bits.Peek(17);
    bits.Take(17);
    return 0;
}

} // namespace vireska
