#pragma once

// What the JPEG loaders share of libjpeg: its error handling turned into
// ours, the full-size output settings and the CMYK conversion.
#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace vireska {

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

// Adobe writes CMYK inverted: the stored values are 255 minus the inks.
void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width);

} // namespace vireska
