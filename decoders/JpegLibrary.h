#pragma once

// What the JPEG loaders share of libjpeg: its error handling turned into
// ours, the output settings, the row loop and the CMYK conversion.
#include "picture/RowsDone.h"

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace vireska {

class Bitmap;

// libjpeg's error manager, and what a decode learns from its messages.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code = 0;
    char message[JMSG_LENGTH_MAX] = {};
    bool warned = false;      // any warning at all
    bool endedEarly = false;  // the data ran out before the end of the picture
    bool bitsMissing = false; // then a scan's data stopped short of its last block
};

// Points cinfo's error handling at `err`: libjpeg's errors longjmp to
// err.jump (set it before the next call into the library), warnings are
// counted and leave the picture as decoded.
void UseErrorManager(jpeg_decompress_struct& cinfo, JpegErrorManager& err);

// Whether the file's colours come out as CMYK, to be converted by CmykRowToBgr.
bool IsCmyk(const jpeg_decompress_struct& cinfo);

// The picture itself: full size, floating-point IDCT, block smoothing and
// fancy upsampling, straight into blue, green, red rows (grayscale expanded
// to all 256 levels), CMYK as it is stored.
void UseFullSizeOutput(jpeg_decompress_struct& cinfo);

// The output settings of `from` (colours, scale, IDCT, smoothing,
// upsampling) given to `to`, a decompressor of the same file's data.
void UseOutputOf(const jpeg_decompress_struct& from, jpeg_decompress_struct& to);

// A row of the output as the library writes it: four samples a pixel for
// CMYK (converted after), three otherwise.
std::size_t ScratchRowSize(const jpeg_decompress_struct& cinfo);

// Adobe writes CMYK inverted: the stored values are 255 minus the inks.
void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width);

// Where the rows a started decompressor reads go: into `out` from picture
// row `top` on; rows before `keepFrom` (an upper neighbour read for
// upsampling, or rows told of already) into `scratch` and dropped; CMYK
// converted on the way. `rowsDone` hears of each row kept.
struct RowTarget {
    Bitmap& out;
    std::vector<JSAMPLE>& scratch;      // a row of the output, four samples a pixel for CMYK
    int top = 0, keepFrom = 0, end = 0; // picture rows; `end` one past the last to read
    bool cmyk = false;
    const RowsDone* rowsDone = nullptr;
    const std::atomic<bool>* stop = nullptr;
    // When set, a warning ends the rows, the row it came in untold.
    const JpegErrorManager* endAtWarning = nullptr;
};

// Reads rows up to target.end, or fewer: once `stop` is set, at a warning
// if asked, where the library gives no more. The picture row up to which
// the kept rows read are final (target.keepFrom where none was).
int ReadRows(jpeg_decompress_struct& cinfo, const RowTarget& target);

} // namespace vireska
