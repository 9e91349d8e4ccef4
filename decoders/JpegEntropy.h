#pragma once

// An entropy pass of our own over a sequential Huffman scan without restart
// markers: it reads the MCUs' codes from any bit of the data on, without
// building their values, keeping only where each MCU starts and the running
// sums of the DC differences, as libjpeg's jdhuff reads the same bits. The
// sync bands (JpegSyncBands.h) cut a scan with it.
#include "decoders/ByteSource.h"
#include "decoders/JpegHuffman.h"
#include "decoders/JpegLibrary.h"
#include "decoders/JpegStream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vireska {

// One Huffman table as the pass reads it and the band streams write it.
struct EntropyTable {
    HuffmanTable decode;
    // 11 bits ahead: (bits to take, code and extra bits) << 8 | coefficients
    // to advance (64 at the end of a block); 0 for a longer code.
    std::array<std::uint16_t, 2048> skip{};
    std::array<std::uint16_t, 256> code{};
    std::array<std::uint8_t, 256> length{}; // 0: the symbol has no code
};

inline constexpr int kMaxBlocksInMcu = 10;
inline constexpr int kMaxScanComponents = 4;

// What the pass needs of a scan: each block of an MCU with its component and
// tables, and the MCUs' count.
struct ScanCoding {
    std::vector<EntropyTable> dcTables, acTables; // as the header numbers them
    int blocks = 0, components = 0;
    std::array<std::uint8_t, kMaxBlocksInMcu> component{};
    std::array<const EntropyTable*, kMaxBlocksInMcu> dc{}, ac{};
    std::int64_t mcusWide = 0, mcusHigh = 0;
};

// The scan of `header`, a sequential file's decompressor after its header
// (every component in its first scan); nothing where a table it uses is
// missing or libjpeg would refuse it (codes that do not fit, a DC symbol
// over 15). `mcusWide` and `mcusHigh` as the scan's MCUs go.
std::optional<ScanCoding> ScanCodingOf(const jpeg_decompress_struct& header, int mcusWide,
                                       int mcusHigh);

// Eight bytes as one word, the first the highest.
inline std::uint64_t BigEndian64(const unsigned char* p)
{
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i)
        w = w << 8 | p[i];
    return w;
}

// Whether a byte of the word is 0xff: a marker's, or one to stuff.
inline bool HasMarkerByte(std::uint64_t w)
{
    const std::uint64_t x = ~w; // a byte 0xff is a zero byte here
    return ((x - 0x0101010101010101u) & ~x & 0x8080808080808080u) != 0;
}

// Where entropy-coded data ends: a marker's first 0xff and its code, or the
// end of the file (code 0).
struct DataEnd {
    std::uint64_t at = 0;
    unsigned code = 0;
};

// The next data byte of entropy-coded data (a stuffed 0xff as 0xff), or -1
// where the data ends, told in `end`: at a marker, at the end of the file,
// and at fill bytes before a zero (code 0xff), which libjpeg-turbo reads
// one way or another as its buffer falls. JpegStream::NextDataByte, which
// the DC preview reads by, takes those as one 0xff, as libjpeg's slow path.
int NextDataByte(JpegStream& bytes, DataEnd& end);

// The bits of the entropy-coded data from a data byte of the file on, with
// the stuffed zeros taken out, as libjpeg takes them; at the first marker or
// the end of the file the data ends, and zero bits follow, as libjpeg reads
// them there. Bits are counted from the first bit of the byte it starts at.
class DataBits {
public:
    // Starts `bit` bits into the data byte at file offset `at`.
    DataBits(const ByteSource& bytes, std::uint64_t at, int bit);
    DataBits(const DataBits&) = delete;
    DataBits& operator=(const DataBits&) = delete;

    // At least 32 bits in hand for the next code: most of the time whole
    // bytes without a 0xff among them, at once.
    void Need()
    {
        if (count_ < 32 && !LoadWord(acc_, count_))
            Refill();
    }
    // The next n bits, 0 to 32.
    unsigned Peek(int n) const { return unsigned((acc_ >> 1) >> (63 - n)); }
    void Take(int n)
    {
        acc_ <<= n;
        count_ -= n;
    }

    // Bits taken so far, from the start byte's first.
    std::uint64_t Taken() const { return loaded_ - std::uint64_t(count_); }
    // Whether bits past the data's end were taken.
    bool PastEnd() const { return ended_ && Taken() > realEnd_; }
    // Whether the data's end was met, and where.
    bool Ended() const { return ended_; }
    const DataEnd& End() const { return end_; }
    // The file offset of the byte that holds bit `taken`, one taken already
    // or the next.
    std::uint64_t FileByteOf(std::uint64_t taken) const;
    // How many data bytes lie from the start byte up to file offset `at`, a
    // data byte's start, once the bytes before it are in hand (all of the
    // data where it ended before); nothing before.
    std::optional<std::uint64_t> DataBytesBefore(std::uint64_t at) const;

private:
    // Whole bytes without a 0xff among them into `acc`, which holds `count`
    // bits: false where the next eight bytes are not such.
    bool LoadWord(std::uint64_t& acc, int& count)
    {
        const std::span<const unsigned char> hand = raw_.InHand();
        if (hand.size() < 8 || ended_)
            return false;
        const std::uint64_t w = BigEndian64(hand.data());
        if (HasMarkerByte(w))
            return false;
        const int n = (64 - count) / 8; // four bytes at least
        acc = n == 8 ? w : acc | (w & ~(~std::uint64_t(0) >> (8 * n))) >> count;
        raw_.Skip(std::size_t(n));
        count += 8 * n;
        loaded_ += std::uint64_t(8 * n);
        return true;
    }
    void Refill();

    // A data byte 0xff, and where the byte after it lies in the file.
    struct Stuffed {
        std::uint64_t index, next;
    };

    JpegStream raw_;
    const std::uint64_t start_;
    // The bits in hand from the highest on, zeros below them: the next
    // code's bits are shifted out at once, without its count.
    std::uint64_t acc_ = 0;
    int count_ = 0;
    std::uint64_t loaded_ = 0; // bits put in hand, zeros after the end too
    bool ended_ = false;
    std::uint64_t realEnd_ = 0;
    DataEnd end_;
    std::vector<Stuffed> stuffed_;
};

// Reads one MCU's codes, adding each block's DC difference to the sums of
// its component: false where a code is in no table (libjpeg takes 17 bits
// and reads it as 0, as this does).
bool SkipMcu(DataBits& bits, const ScanCoding& scan, std::int64_t* dcSums);

// How far an AC symbol moves through a block's coefficients: past its run
// and its coefficient, past a run of 16 zeros, or to the block's end (64).
inline int AcAdvance(unsigned symbol)
{
    const unsigned run = symbol >> 4, size = symbol & 15;
    return size != 0 ? int(run) + 1 : run == 15 ? 16 : 64;
}

// The symbol whose code of 10 to 16 bits starts `ahead` (16 bits), and its
// length; 0 and 17 where no code does, as libjpeg reads it.
unsigned LongSymbol(unsigned ahead, const EntropyTable& t, int& length);

// A symbol whose code is longer than 9 bits, or none: see ReadSymbol.
inline unsigned ReadLongSymbol(DataBits& bits, const EntropyTable& t, bool& clean)
{
    int length = 0;
    const unsigned symbol = LongSymbol(bits.Peek(16), t, length);
    clean = clean && length <= 16;
    bits.Take(length);
    return symbol;
}

// The next symbol of `t`. A code in no table clears `clean`, takes 17 bits
// and gives 0, as libjpeg reads it.
inline unsigned ReadSymbol(DataBits& bits, const EntropyTable& t, bool& clean)
{
    bits.Need();
    const std::uint16_t entry = t.decode.fast[bits.Peek(9)];
    if (entry != 0) {
        bits.Take(entry >> 8);
        return entry & 0xff;
    }
    return ReadLongSymbol(bits, t, clean);
}

} // namespace vireska
