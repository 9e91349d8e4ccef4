/*
 * Builds the tables DecodeSymbol reads, from code-length counts that pass CodesFit, and reports
 * which marker ends a stretch of entropy-coded data.
 */
#include "decoders/JpegHuffman.h"

#include "decoders/JpegMarkers.h"

#include <cstddef>

namespace vireska {

bool CodesFit(const std::array<int, 17>& counts)
{
    std::int64_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        code += counts[std::size_t(length)];
        // Here code is one past the last code of this length: counts[1] = 2 gives 2 >= 2, so using
        // the all-ones code fails too.
        if (counts[std::size_t(length)] > 0 && code >= std::int64_t(1) << length)
            return false;
        code <<= 1;
    }
    return true;
}

bool BuildTable(HuffmanTable& t, const std::array<int, 17>& counts)
{
    t.defined = false;
    if (!CodesFit(counts))
        return false;
    t.fast.fill(0);
    int code = 0, k = 0;
    for (int length = 1; length <= 16; ++length) {
        // Makes code + firstIndex the symbol's index: with counts[2] = 1 and counts[3] = 2, length
        // 3 starts at code 2 with k = 1, giving -1.
        t.firstIndex[std::size_t(length)] = k - code;
        for (int i = 0; i < counts[std::size_t(length)]; ++i, ++k, ++code) {
            if (length <= 9)
                for (int fill = 0; fill < 1 << (9 - length); ++fill)
                    t.fast[std::size_t(code << (9 - length) | fill)] =
                        std::uint16_t(length << 8 | t.symbols[std::size_t(k)]);
        }
        t.maxCode[std::size_t(length)] = counts[std::size_t(length)] > 0 ? code - 1 : -1;
        code <<= 1;
    }
    t.defined = true;
    return true;
}

unsigned BitReader::Marker()
{
    bits_ = 0;
    count_ = real_ = 0;
    if (!stopped_ && NextDataByte() >= 0)
        return 0;
    // Lets Refill read data again after the marker; ended_ stays set.
    stopped_ = false;
    return ended_ ? unsigned(jpeg::kEoi) : marker_;
}

} // namespace vireska
