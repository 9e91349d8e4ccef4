#pragma once

#include "decoders/ByteSource.h"
#include "decoders/JpegStream.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vireska {

// A frame header (SOFn) as the decoders that parse a stream themselves need
// it: the picture's size, its components and their blocks, and the MCUs of
// a scan of all of them.
struct JpegFrame {
    struct Component {
        int id = 0, h = 1, v = 1, quantTable = 0;
        int blocksWide = 0, blocksHigh = 0; // its own blocks, as a scan of it alone goes
    };
    // The MCUs of a scan: their size in pixels, how many a row and how many
    // rows, and the blocks of each.
    struct Mcus {
        int width = 0, height = 0, wide = 0, high = 0;
        std::int64_t blocks = 0;
    };

    int precision = 0, width = 0, height = 0;
    std::uint64_t heightAt = 0; // where the height is written in the stream
    std::vector<Component> components;
    int maxH = 1, maxV = 1;
    // MCUs of the largest sampling (an interleaved scan's), whatever the scans.
    int mcusWide = 0, mcusHigh = 0;

    // A scan of every component: interleaved, or one block an MCU for a
    // picture of one component, whatever its sampling factors say.
    Mcus ScanOfAll() const;
};

// The frame segment whose marker `stream` has just read; nothing where
// libjpeg would refuse its header as it stands: a length that does not fit
// its components, no components, a width or height of 0 (libjpeg takes no
// height from a DNL marker), sampling factors outside 1 to 4.
std::optional<JpegFrame> ReadJpegFrame(JpegStream& stream);

// The first frame among a stream's headers, which end at `dataStart`.
std::optional<JpegFrame> FindJpegFrame(const ByteSource& bytes, std::uint64_t dataStart);

} // namespace vireska
