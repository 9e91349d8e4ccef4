#pragma once

// The readers of the segments between a JPEG stream's markers, for the code
// that parses a stream itself (ITU-T T.81 B.2.3 to B.2.4, and the APP
// markers libjpeg chooses colours by; libjpeg's jdmarker.c), one function a
// segment, each called once its marker is read. Each makes the checks
// libjpeg makes and gives the reason where libjpeg would refuse the segment,
// Fallback::None where it takes it. The stream's EndOfData and Stopped come
// through. The frame header has its own reader (JpegFrame.h).
#include "decoders/FastPath.h"
#include "decoders/JpegFrame.h"
#include "decoders/JpegHuffman.h"
#include "decoders/JpegStream.h"

#include <array>
#include <cstddef>
#include <vector>

namespace vireska {

// What the table segments define so far.
struct JpegTables {
    std::array<HuffmanTable, 4> dc{};           // built for decoding
    std::array<bool, 4> ac{};                   // defined, and libjpeg would take it
    std::array<int, 4> quantDc{-1, -1, -1, -1}; // each table's DC step; -1: undefined
};

// What the APP0 (JFIF) and APP14 (Adobe) markers say, which libjpeg chooses
// a picture's colours by.
struct JpegColourMarkers {
    bool jfif = false, adobe = false;
    unsigned adobeTransform = 1;
};

// A scan header: its components (indices into the frame's, in the scan's
// order) with their table selectors (DC << 4 | AC), and its progression.
struct JpegScanHeader {
    std::vector<std::size_t> components;
    std::vector<unsigned> tables;
    unsigned ss = 0, se = 0, ah = 0, al = 0;
    int blocksInMcu = 0; // of an interleaved scan
};

// A segment's length without its own two bytes.
Fallback ReadSegmentLength(JpegStream& bytes, unsigned& length);
// DHT: DC tables built, AC tables only checked.
Fallback ReadHuffmanTables(JpegStream& bytes, JpegTables& tables);
// DQT: each table's DC step.
Fallback ReadQuantTables(JpegStream& bytes, JpegTables& tables);
// DRI.
Fallback ReadRestartInterval(JpegStream& bytes, int& interval);
// APP0 or APP14 (`marker`), whatever they hold.
Fallback ReadColourMarker(JpegStream& bytes, unsigned marker, JpegColourMarkers& markers);
// SOS, its components looked up among the frame's as libjpeg does.
Fallback ReadScanHeader(JpegStream& bytes, const std::vector<JpegFrame::Component>& frame,
                        JpegScanHeader& scan);
// The scan parameters libjpeg accepts in a progressive file.
Fallback CheckProgression(const JpegScanHeader& scan);

} // namespace vireska
