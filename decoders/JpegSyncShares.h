#pragma once

// The first two steps of the sync bands (JpegSyncBands.h): the scan's data
// cut into shares by bytes, each read by the entropy pass from its first
// byte as if an MCU started there, and the chain that links them. Huffman
// codes read from a wrong bit fall in step with the true reading within a
// few MCUs: from the first MCU start both share, the rest is the same. The
// share before a share reads on past its end until it meets an MCU start the
// next has; where it meets none (flat, periodic data can stay out of step),
// it reads on through that share. The DC sums carried down from the top
// then give every MCU its predictors.
#include "decoders/ByteSource.h"
#include "decoders/FastPath.h"
#include "decoders/JpegEntropy.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace vireska {

// Where an MCU starts, and the sums of the DC differences before it.
struct McuPoint {
    std::int64_t mcu = 0;
    std::uint64_t bits = 0;     // data bits before it
    std::uint64_t fileByte = 0; // the file offset of the byte its first bit is in
    int bit = 0;                // of that byte, from its highest
    std::array<std::int64_t, kMaxScanComponents> dc{};
};

// A share's bytes: file offsets, each a data byte's start.
struct ShareRange {
    std::uint64_t from = 0, to = 0;
};

// What reading a share gave, its MCUs counted from its start.
struct ShareReading {
    std::vector<McuPoint> points; // every kPointEvery-th MCU from the first
    McuPoint end;                 // the first MCU start at or past the range's end
    std::uint64_t dataBytes = 0;  // in the range
    bool ended = false;           // the data's end met, at `dataEnd`
    DataEnd dataEnd;
    std::int64_t firstUnclean = -1; // the first MCU with a code in no table
    std::array<std::int64_t, kMaxScanComponents> low{}, high{}; // the DC sums' range at the points
    bool done = false;                                          // not cancelled
};

inline constexpr int kPointEvery = 16;

// About `count` shares of equal size over [from, to), the entropy-coded data
// and what may follow it.
std::vector<ShareRange> CutShares(const ByteSource& bytes, std::uint64_t from, std::uint64_t to,
                                  int count);

// Reads one share; gives up, not done, once `cancel` is set.
ShareReading ReadShare(const ByteSource& bytes, const ScanCoding& scan, const ShareRange& range,
                       const std::atomic<bool>& cancel);

// Every MCU of the scan placed: where it starts and its DC predictors.
class SyncChain {
public:
    SyncChain(const ByteSource& bytes, const ScanCoding& scan) : bytes_(bytes), scan_(scan) {}

    // Links the shares read, in order; Fallback::None where every MCU of
    // the scan lies in the data, the data ends at the end of the picture,
    // and nothing on the way is unusual.
    Fallback Link(const std::vector<ShareReading>& shares);

    // MCU `mcu`'s point, read on from the nearest one kept; nothing where
    // that meets anything unusual.
    std::optional<McuPoint> At(std::int64_t mcu) const;

private:
    const ByteSource& bytes_;
    const ScanCoding& scan_;
    std::vector<McuPoint> points_; // ascending
};

} // namespace vireska
