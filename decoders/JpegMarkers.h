#pragma once

// The JPEG markers the decoders look at (ITU-T T.81, table B.1), and the
// kinds they fall into.
#include <cstdint>

namespace vireska::jpeg {

// The most bytes any coding of a block takes: 64 coefficients of 16 + 11
// bits, every byte stuffed. A scan longer than its blocks' bound is not a
// picture's.
inline constexpr std::uint64_t kMaxBlockBytes = 432;

enum Marker : unsigned {
    kTem = 0x01,
    kSof0 = 0xc0,
    kSof2 = 0xc2, // progressive, Huffman-coded
    kDht = 0xc4,
    kJpg = 0xc8,
    kDac = 0xcc,
    kSof15 = 0xcf,
    kRst0 = 0xd0,
    kRst7 = 0xd7,
    kSoi = 0xd8,
    kEoi = 0xd9,
    kSos = 0xda,
    kDqt = 0xdb,
    kDri = 0xdd,
    kApp0 = 0xe0,
    kApp14 = 0xee,
    kApp15 = 0xef,
    kCom = 0xfe,
};

// A marker's first byte; more of them before it are fill bytes.
inline constexpr unsigned kMarkerByte = 0xff;

// A start of frame of any kind (DHT, JPG and DAC share the range).
constexpr bool IsFrame(unsigned m)
{
    return m >= kSof0 && m <= kSof15 && m != kDht && m != kJpg && m != kDac;
}

constexpr bool IsRestart(unsigned m)
{
    return m >= kRst0 && m <= kRst7;
}

// The markers without a length: TEM, the restarts, SOI and EOI.
constexpr bool StandsAlone(unsigned m)
{
    return m == kTem || (m >= kRst0 && m <= kEoi);
}

} // namespace vireska::jpeg
