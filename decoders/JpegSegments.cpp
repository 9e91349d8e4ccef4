#include "decoders/JpegSegments.h"

#include "decoders/JpegMarkers.h"

#include <algorithm>
#include <cstring>

namespace vireska {

Fallback ReadSegmentLength(JpegStream& bytes, unsigned& length)
{
    const long n = bytes.SegmentLength();
    if (n < 0)
        return Fallback::BadSegmentLength;
    length = unsigned(n);
    return Fallback::None;
}

namespace {

// A table segment's tables one after the other, each read by `table` from
// the bytes the segment has left, which it counts down; the first reason
// one of them gives ends the segment.
template <class Table> Fallback ReadTables(JpegStream& bytes, Table table)
{
    unsigned n = 0;
    Fallback reason = ReadSegmentLength(bytes, n);
    while (reason == Fallback::None && n > 0)
        reason = table(n);
    return reason;
}

} // namespace

Fallback ReadHuffmanTables(JpegStream& bytes, JpegTables& tables)
{
    return ReadTables(bytes, [&](unsigned& n) {
        if (n < 17)
            return Fallback::BadHuffmanTable;
        const unsigned which = bytes.Next();
        std::array<int, 17> counts{};
        int total = 0;
        for (int length = 1; length <= 16; ++length)
            total += counts[std::size_t(length)] = int(bytes.Next());
        n -= 17;
        if (total > 256 || unsigned(total) > n || (which >> 4) > 1 || (which & 15) > 3)
            return Fallback::BadHuffmanTable;
        n -= unsigned(total);
        if (which >> 4 == 1) { // AC: not decoded, but libjpeg refuses a scan's bad one
            bytes.Skip(unsigned(total));
            tables.ac[which & 15] = CodesFit(counts);
            return Fallback::None;
        }
        HuffmanTable& t = tables.dc[which & 15];
        for (int i = 0; i < total; ++i)
            if ((t.symbols[std::size_t(i)] = std::uint8_t(bytes.Next())) > 15)
                return Fallback::DcSymbolOver15;
        return BuildTable(t, counts) ? Fallback::None : Fallback::HuffmanCodesDoNotFit;
    });
}

Fallback ReadQuantTables(JpegStream& bytes, JpegTables& tables)
{
    return ReadTables(bytes, [&](unsigned& n) {
        const unsigned which = bytes.Next();
        const unsigned precision = which >> 4, size = precision == 0 ? 64 : 128;
        if ((which & 15) > 3 || precision > 1 || n < 1 + size)
            return Fallback::BadQuantTable;
        // The first value, in zigzag order, is the DC's.
        const unsigned dc = precision == 0 ? bytes.Next() : bytes.U16();
        bytes.Skip(size - (precision == 0 ? 1 : 2));
        tables.quantDc[which & 15] = int(dc);
        n -= 1 + size;
        return Fallback::None;
    });
}

Fallback ReadRestartInterval(JpegStream& bytes, int& interval)
{
    unsigned n = 0;
    if (const Fallback bad = ReadSegmentLength(bytes, n); bad != Fallback::None)
        return bad;
    if (n != 2)
        return Fallback::BadRestartInterval;
    interval = int(bytes.U16());
    return Fallback::None;
}

Fallback ReadColourMarker(JpegStream& bytes, unsigned marker, JpegColourMarkers& markers)
{
    unsigned n = 0;
    if (const Fallback bad = ReadSegmentLength(bytes, n); bad != Fallback::None)
        return bad;
    std::array<unsigned char, 12> head{};
    const unsigned kept = std::min<unsigned>(n, unsigned(head.size()));
    for (unsigned i = 0; i < kept; ++i)
        head[i] = static_cast<unsigned char>(bytes.Next());
    bytes.Skip(n - kept);
    // libjpeg takes a JFIF marker only with all 14 bytes of its header.
    if (marker == jpeg::kApp0 && n >= 14 && std::memcmp(head.data(), "JFIF", 5) == 0)
        markers.jfif = true;
    if (marker == jpeg::kApp14 && kept >= 12 && std::memcmp(head.data(), "Adobe", 5) == 0) {
        markers.adobe = true;
        markers.adobeTransform = head[11];
    }
    return Fallback::None;
}

Fallback ReadScanHeader(JpegStream& bytes, const std::vector<JpegFrame::Component>& frame,
                        JpegScanHeader& scan)
{
    unsigned n = 0;
    if (const Fallback bad = ReadSegmentLength(bytes, n); bad != Fallback::None)
        return bad;
    const unsigned count = bytes.Next();
    if (count < 1 || count > 4 || n != 4 + 2 * count)
        return Fallback::BadScanHeader;
    scan = {};
    for (unsigned i = 0; i < count; ++i) {
        const int id = int(bytes.Next());
        const unsigned selectors = bytes.Next();
        // As libjpeg looks a component up (jdmarker.c get_sos): the frame's
        // k-th component is passed over once the scan's k-th is known,
        // which refuses most scans out of the frame's order.
        std::size_t found = frame.size();
        for (std::size_t k = scan.components.size(); k < frame.size() && found == frame.size(); ++k)
            if (frame[k].id == id)
                found = k;
        if (found == frame.size() || std::find(scan.components.begin(), scan.components.end(),
                                               found) != scan.components.end())
            return Fallback::ScanComponentOutOfOrder;
        scan.components.push_back(found);
        scan.tables.push_back(selectors);
        scan.blocksInMcu += frame[found].h * frame[found].v;
    }
    scan.ss = bytes.Next();
    scan.se = bytes.Next();
    const unsigned approximation = bytes.Next();
    scan.ah = approximation >> 4;
    scan.al = approximation & 15;
    return Fallback::None;
}

// An error in libjpeg, which ends its decode: one component a scan but for
// DC, at most 10 blocks an MCU, a band within the block, refinements one bit
// at a time.
Fallback CheckProgression(const JpegScanHeader& scan)
{
    const std::size_t count = scan.components.size();
    const bool bad =
        (scan.ss == 0 ? scan.se != 0 : scan.ss > scan.se || scan.se >= 64 || count != 1) ||
        (scan.ah != 0 && scan.al != scan.ah - 1) || scan.al > 13 ||
        (count > 1 && scan.blocksInMcu > 10);
    return bad ? Fallback::ProgressionRefused : Fallback::None;
}

} // namespace vireska
