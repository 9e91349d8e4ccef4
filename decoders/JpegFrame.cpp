/*
 * Parses a JPEG frame header into the picture's size, its components and their block counts.
 * FindJpegFrame walks the segments and hands the stream over just after a frame marker, where
 * ReadJpegFrame expects it; ScanOfAll then works from the finished frame.
 */
#include "decoders/JpegFrame.h"

#include "decoders/JpegMarkers.h"

#include <algorithm>

namespace vireska {

JpegFrame::Mcus JpegFrame::ScanOfAll() const
{
    if (components.size() == 1)
        return {8, 8, components[0].blocksWide, components[0].blocksHigh, 1};
    Mcus m{8 * maxH, 8 * maxV, mcusWide, mcusHigh, 0};
    // 4:2:0 gives MCUs of 16 x 16 pixels with 4 + 1 + 1 = 6 blocks.
    for (const Component& c : components)
        m.blocks += c.h * c.v;
    return m;
}

std::optional<JpegFrame> ReadJpegFrame(JpegStream& stream)
{
    JpegFrame f;
    const long length = stream.SegmentLength();
    // Precision, height, width and the component count take 1 + 2 + 2 + 1 bytes; each component
    // adds 3, so three make 15.
    if (length < 6)
        return std::nullopt;
    f.precision = int(stream.Next());
    f.heightAt = stream.Offset();
    f.height = int(stream.U16());
    f.width = int(stream.U16());
    const unsigned count = stream.Next();
    if (f.height == 0 || f.width == 0 || count == 0 || length != long(6 + 3 * count))
        return std::nullopt;
    for (unsigned i = 0; i < count; ++i) {
        JpegFrame::Component c;
        c.id = int(stream.Next());
        const unsigned sampling = stream.Next();
        c.h = int(sampling >> 4);
        c.v = int(sampling & 15);
        c.quantTable = int(stream.Next());
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4)
            return std::nullopt;
        f.maxH = std::max(f.maxH, c.h);
        f.maxV = std::max(f.maxV, c.v);
        f.components.push_back(c);
    }
    // Rounded up, so a partial MCU at the edge counts: 100 pixels at maxH 2 make 7.
    f.mcusWide = (f.width + 8 * f.maxH - 1) / (8 * f.maxH);
    f.mcusHigh = (f.height + 8 * f.maxV - 1) / (8 * f.maxV);
    // A second pass, as the largest factors are known only after all components are read. At width
    // 100 and maxH 2, h = 1 gives 50 samples and 7 blocks, while h = 2 gives 13 blocks, one fewer
    // than its 7 MCUs hold.
    for (JpegFrame::Component& c : f.components) {
        const std::int64_t samplesWide = (std::int64_t(f.width) * c.h + f.maxH - 1) / f.maxH;
        const std::int64_t samplesHigh = (std::int64_t(f.height) * c.v + f.maxV - 1) / f.maxV;
        c.blocksWide = int((samplesWide + 7) / 8);
        c.blocksHigh = int((samplesHigh + 7) / 8);
    }
    return f;
}

std::optional<JpegFrame> FindJpegFrame(const ByteSource& bytes, std::uint64_t dataStart)
{
    try {
        JpegStream stream(bytes, 2, nullptr); // after the SOI
        while (stream.Offset() < dataStart) {
            const unsigned marker = stream.NextMarker();
            if (marker == 0 || marker == jpeg::kSos)
                return std::nullopt;
            // These markers have no length field to read or skip.
            if (jpeg::StandsAlone(marker))
                continue;
            if (jpeg::IsFrame(marker))
                return ReadJpegFrame(stream);
            const long length = stream.SegmentLength();
            if (length < 0)
                return std::nullopt;
            stream.Skip(std::uint64_t(length));
        }
    } catch (const JpegStream::EndOfData&) {
    }
    // Reached when the headers, or the stream itself, end without a frame.
    return std::nullopt;
}

} // namespace vireska
