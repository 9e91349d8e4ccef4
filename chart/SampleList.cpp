/*
 * Keeps channel sums and per-block extremes up to date on each append, so a range query takes
 * whole blocks from their summaries and scans samples only at its ends.
 */
#include "chart/SampleList.h"

#include <algorithm>

namespace vireska {

void SampleList::Append(Color s)
{
    // Tested before items_ grows, so blocks_ has an entry for the new sample; the inverted
    // extremes give way to its first values.
    if (items_.size() % kBlock == 0)
        blocks_.push_back({{255, 255, 255, 255}, {0, 0, 0, 0}});
    Block& block = blocks_.back();
    for (int c = 0; c < kChannelCount; ++c) {
        const auto v = std::uint8_t(ChannelValue(s, Channel(c)));
        block.lo[c] = std::min(block.lo[c], v);
        block.hi[c] = std::max(block.hi[c], v);
    }
    items_.push_back(s);
    sumR_ += s.r;
    sumG_ += s.g;
    sumB_ += s.b;
}

SampleList::Range SampleList::MinMax(Channel c, std::int64_t begin, std::int64_t end) const
{
    Range out{255, 0};
    auto scan = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            const int v = ChannelValue(items_[std::size_t(i)], c);
            out.lo = std::min(out.lo, v);
            out.hi = std::max(out.hi, v);
        }
    };
    const std::int64_t firstWhole = (begin + kBlock - 1) / kBlock;
    const std::int64_t endWhole = end / kBlock;
    // Samples 70 to 99 give firstWhole 2 and endWhole 1; the split below would scan 70 to 127 and
    // 64 to 99, outside the range.
    if (firstWhole >= endWhole) {
        scan(begin, end);
        return out;
    }
    scan(begin, firstWhole * kBlock);
    for (std::int64_t k = firstWhole; k < endWhole; ++k) {
        out.lo = std::min<int>(out.lo, blocks_[std::size_t(k)].lo[int(c)]);
        out.hi = std::max<int>(out.hi, blocks_[std::size_t(k)].hi[int(c)]);
    }
    scan(endWhole * kBlock, end);
    return out;
}

} // namespace vireska
