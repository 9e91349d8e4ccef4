#include "JpegReader.h"

#include "Bitmap.h"
#include "InputFile.h"
#include "JpegFirstScan.h"
#include "PictureError.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace vireska {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code = 0;
    char message[JMSG_LENGTH_MAX] = {};
    bool endedEarly = false;  // the data ran out before the end of the picture
    bool bitsMissing = false; // a scan's data stopped short of its last block
};

// libjpeg must never end the process: its errors return here and become ours.
void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = err->pub.msg_code;
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt or truncated data) leave the picture as decoded.
void OnMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF)
        err->endedEarly = true;
    if (level < 0 && err->pub.msg_code == JWRN_HIT_MARKER)
        err->bitsMissing = true;
}

// Adobe writes CMYK inverted: the stored values are 255 minus the inks.
void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned k = cmyk[3];
        bgr[0] = std::uint8_t((cmyk[2] * k + 127) / 255);
        bgr[1] = std::uint8_t((cmyk[1] * k + 127) / 255);
        bgr[2] = std::uint8_t((cmyk[0] * k + 127) / 255);
    }
}

// What to decode: the picture itself, or a preview whose longer side has at
// least `previewSide` pixels, made with the fast settings a preview affords.
struct Request {
    int previewSide = 0;
    const RowsDone* rowsDone = nullptr;
    const std::atomic<bool>* stop = nullptr;
};

enum class Outcome { Done, Failed, Stopped, NoFirstScan };

// The smallest of libjpeg's scales n/8 that still gives the preview its side.
unsigned PreviewScale(const jpeg_decompress_struct& cinfo, int side)
{
    const std::uint64_t longer = std::max(cinfo.image_width, cinfo.image_height);
    for (unsigned n = 1; n < 8; ++n)
        if ((longer * n + 7) / 8 >= std::uint64_t(side))
            return n;
    return 8;
}

// Whether every component has its DC coefficients, from scans read whole.
bool HasEveryDc(const jpeg_decompress_struct& cinfo)
{
    for (int c = 0; c < cinfo.num_components; ++c)
        if (cinfo.coef_bits[c][0] < 0)
            return false;
    return true;
}

// Reads a progressive file's scans up to the first after which every
// component has its DC: what the picture looks like at 1/8 of its size.
// NoFirstScan when the data ends before.
Outcome ConsumeFirstCompleteScan(jpeg_decompress_struct& cinfo, const ErrorManager& err,
                                 const std::atomic<bool>* stop)
{
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return Outcome::Stopped;
        const int status = jpeg_consume_input(&cinfo);
        // A file may end right after a scan: the decoder's read-ahead meets
        // the end, yet no block of the scan went short.
        if (err.endedEarly && err.bitsMissing)
            return Outcome::NoFirstScan;
        if (status == JPEG_SCAN_COMPLETED && HasEveryDc(cinfo))
            return Outcome::Done;
        if (status == JPEG_SUSPENDED || status == JPEG_REACHED_EOI)
            return !err.endedEarly && HasEveryDc(cinfo) ? Outcome::Done : Outcome::NoFirstScan;
    }
}

// The compressed data: in memory, or read from a file as the decoder needs it.
struct Source {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::FILE* file = nullptr;
};

// The libjpeg part, kept free of objects with destructors between setjmp and
// the library's calls, so that the jump back skips nothing that needs running.
// Failed comes with `err` describing the decoder's error.
Outcome Decode(const Source& source, Bitmap& out, ErrorManager& err, std::vector<JSAMPLE>& cmykRow,
               std::optional<PageFaultAhead>& faultAhead, const Request& request)
{
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::Failed;
    }
    jpeg_create_decompress(&cinfo);
    if (source.file)
        jpeg_stdio_src(&cinfo, source.file);
    else
        jpeg_mem_src(&cinfo, source.data, static_cast<unsigned long>(source.size));
    jpeg_read_header(&cinfo, TRUE);

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool preview = request.previewSide > 0;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR; // grayscale expands to all 256 levels
    cinfo.scale_num = preview ? PreviewScale(cinfo, request.previewSide) : 1;
    cinfo.scale_denom = preview ? 8 : 1;
    cinfo.dct_method = preview ? JDCT_ISLOW : JDCT_FLOAT;
    cinfo.do_block_smoothing = !preview;
    cinfo.do_fancy_upsampling = !preview;
    cinfo.quantize_colors = FALSE;
    // A progressive file's preview at 1/8 needs only its first scans: in
    // buffered-image mode libjpeg outputs what the scans read so far show.
    const bool firstScan = preview && cinfo.progressive_mode && cinfo.scale_num == 1;
    cinfo.buffered_image = firstScan;
    jpeg_calc_output_dimensions(&cinfo);
    try {
        // An oversized picture is refused here, before the picture or the
        // decoder's buffers are allocated (by SetSizeForOverwrite), and so is
        // a preview of one, whose own size would pass.
        if (preview)
            CheckPictureSize(cinfo.image_width, cinfo.image_height);
        out.SetSizeForOverwrite(int(cinfo.output_width), int(cinfo.output_height));
        faultAhead.emplace(out.ScanLine(0),
                           std::size_t(out.BytesPerLine()) * std::size_t(out.Height()));
        if (cmyk)
            cmykRow.resize(std::size_t(cinfo.output_width) * 4);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    jpeg_start_decompress(&cinfo);
    if (firstScan) {
        const Outcome read = ConsumeFirstCompleteScan(cinfo, err, request.stop);
        if (read != Outcome::Done) {
            jpeg_destroy_decompress(&cinfo);
            return read;
        }
        jpeg_start_output(&cinfo, cinfo.input_scan_number);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        if (request.stop && request.stop->load(std::memory_order_relaxed)) {
            jpeg_destroy_decompress(&cinfo);
            return Outcome::Stopped;
        }
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = cmyk ? cmykRow.data() : out.ScanLine(y);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        if (cmyk)
            CmykRowToBgr(cmykRow.data(), out.ScanLine(y), cinfo.output_width);
        if (request.rowsDone && *request.rowsDone)
            (*request.rowsDone)(y + 1);
    }
    // The rest of a file previewed from its first scans is never read.
    if (!firstScan)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return Outcome::Done;
}

Outcome Run(const Source& source, Bitmap& out, const Request& request)
{
    // A file is read as the decoder goes, never further than it needs: a
    // progressive file's preview takes only its first scans, and a load
    // stops at the end of the picture however long the file is.
    if (source.file)
        std::setvbuf(source.file, nullptr, _IOFBF,
                     std::size_t(256) << 10); // few reads, not 4 KiB ones
    ErrorManager err{};
    std::vector<JSAMPLE> cmykRow;
    std::optional<PageFaultAhead> faultAhead; // out here, where a jump back cannot skip it
    const Outcome outcome = Decode(source, out, err, cmykRow, faultAhead, request);
    if (outcome == Outcome::Failed)
        throw PictureError("JPEG error #" + std::to_string(err.code) + ": " + err.message);
    if (outcome == Outcome::NoFirstScan)
        throw PictureError("JPEG file ends before its first complete scan");
    return outcome;
}

} // namespace

void ReadJpeg(const unsigned char* data, std::size_t size, Bitmap& out, const RowsDone& rowsDone)
{
    Run({data, size, nullptr}, out, {0, &rowsDone, nullptr});
}

void ReadJpegFile(const std::string& fileName, Bitmap& out, const RowsDone& rowsDone)
{
    const FilePtr file = OpenInputFile(fileName);
    Run({nullptr, 0, file.get()}, out, {0, &rowsDone, nullptr});
}

bool ReadJpegPreview(const std::string& fileName, int side, Bitmap& out,
                     const std::atomic<bool>* stop)
{
    const FilePtr file = OpenInputFile(fileName);
    return ReadJpegPreview(file.get(), side, out, stop);
}

namespace {

bool Previewed(FirstScanOutcome fast, const Source& source, int side, Bitmap& out,
               const std::atomic<bool>* stop)
{
    if (fast != FirstScanOutcome::LeftToLibjpeg)
        return fast == FirstScanOutcome::Done;
    return Run(source, out, {side, nullptr, stop}) == Outcome::Done;
}

} // namespace

bool ReadJpegPreview(std::FILE* file, int side, Bitmap& out, const std::atomic<bool>* stop)
{
    return Previewed(ReadFirstScanPreview(file, side, out, stop), {nullptr, 0, file}, side, out,
                     stop);
}

bool ReadJpegPreview(const unsigned char* data, std::size_t size, int side, Bitmap& out,
                     const std::atomic<bool>* stop)
{
    return Previewed(ReadFirstScanPreview(data, size, side, out, stop), {data, size, nullptr}, side,
                     out, stop);
}

} // namespace vireska
