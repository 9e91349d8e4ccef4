/*
 * Sets up a libjpeg decompressor and pulls its rows into a bitmap. UseErrorManager comes first, so
 * that library errors jump back to the caller and warnings become flags. The output settings go in
 * once the header is read, since they depend on the file's colour space, and before decompression
 * starts. ReadRows then runs the row loop, polling the stop and warning flags and passing CMYK
 * rows through the scratch row.
 */
#include "decoders/JpegLibrary.h"

#include "decoders/StopFlag.h"
#include "picture/Bitmap.h"

namespace vireska {

namespace {

// libjpeg must never end the process: its errors return here and become ours.
void OnError(j_common_ptr cinfo)
{
    // Works because pub is the first member of JpegErrorManager, so both share an address.
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    err->code = err->pub.msg_code;
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt or truncated data) leave the picture as decoded; trace
// messages (level 0 and up) say nothing about the data.
void OnMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (level >= 0)
        return;
    err->warned = true;
    if (err->pub.msg_code == JWRN_JPEG_EOF)
        err->endedEarly = true;
    // A block short of bits after the data's end; before it, a marker cut
    // a segment short (an empty one after a restart, say).
    if (err->pub.msg_code == JWRN_HIT_MARKER && err->endedEarly)
        err->bitsMissing = true;
}

} // namespace

void UseErrorManager(jpeg_decompress_struct& cinfo, JpegErrorManager& err)
{
    // jpeg_std_error fills in every handler, so the two replacements must follow it.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
}

bool IsCmyk(const jpeg_decompress_struct& cinfo)
{
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

std::size_t ScratchRowSize(const jpeg_decompress_struct& cinfo)
{
    return std::size_t(cinfo.output_width) * (IsCmyk(cinfo) ? 4 : 3);
}

void UseFullSizeOutput(jpeg_decompress_struct& cinfo)
{
    cinfo.out_color_space = IsCmyk(cinfo) ? JCS_CMYK : JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.do_block_smoothing = TRUE;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.quantize_colors = FALSE;
    cinfo.buffered_image = FALSE;
}

// buffered_image is not copied, so `to` keeps its own mode.
void UseOutputOf(const jpeg_decompress_struct& from, jpeg_decompress_struct& to)
{
    to.out_color_space = from.out_color_space;
    to.scale_num = from.scale_num;
    to.scale_denom = from.scale_denom;
    to.dct_method = from.dct_method;
    to.do_block_smoothing = from.do_block_smoothing;
    to.do_fancy_upsampling = from.do_fancy_upsampling;
    to.quantize_colors = FALSE;
}

int ReadRows(jpeg_decompress_struct& cinfo, const RowTarget& target)
{
    int final = target.keepFrom;
    while (target.top + int(cinfo.output_scanline) < target.end) {
        if (StopRequested(target.stop))
            break;
        if (target.endAtWarning && target.endAtWarning->warned)
            break;
        // Taken before the read, which advances output_scanline: top 16 and scanline 3 give row
        // 19, and final becomes 20.
        const int y = target.top + int(cinfo.output_scanline);
        const bool kept = y >= target.keepFrom;
        JSAMPROW row = target.cmyk || !kept ? target.scratch.data() : target.out.ScanLine(y);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        // A warning raised by this very read leaves the row uncounted; the check at the top then
        // ends the loop.
        if (!kept || (target.endAtWarning && target.endAtWarning->warned))
            continue;
        if (target.cmyk)
            CmykRowToBgr(target.scratch.data(), target.out.ScanLine(y), cinfo.output_width);
        final = y + 1;
        if (target.rowsDone && *target.rowsDone)
            (*target.rowsDone)(y + 1);
    }
    return final;
}

void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned k = cmyk[3];
        // Adding 127 rounds to nearest: 200 * 127 = 25400 gives 100, where plain division gives
        // 99.
        bgr[0] = std::uint8_t((cmyk[2] * k + 127) / 255);
        bgr[1] = std::uint8_t((cmyk[1] * k + 127) / 255);
        bgr[2] = std::uint8_t((cmyk[0] * k + 127) / 255);
    }
}

} // namespace vireska
