#include "decoders/JpegReader.h"

#include "decoders/JpegBands.h"
#include "decoders/JpegDcPreview.h"
#include "decoders/JpegLibrary.h"
#include "decoders/JpegSource.h"
#include "decoders/StopFlag.h"
#include "picture/Bitmap.h"
#include "picture/InputFile.h"
#include "picture/PictureError.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace vireska {

namespace {

// What to decode: the picture itself, or a preview whose longer side has at
// least `previewSide` pixels, made with the fast settings a preview affords.
struct Request {
    int previewSide = 0;
    const RowsDone* rowsDone = nullptr;
    const std::atomic<bool>* stop = nullptr;
    JpegDecoding decoding;
};

enum class Outcome { Done, Failed, Stopped, NoFirstScan };

bool Stopped(const Request& request)
{
    return StopRequested(request.stop);
}

std::atomic<std::uint64_t> bandDecodes{0};

// What libjpeg may allocate for a preview: 64 MiB, and 64 bytes for each of
// the file's. A progressive file's preview it makes in buffered-image mode,
// which allocates and clears every coefficient of the picture (128 bytes a
// block) before any row is read: a photo's coefficients take less than this
// (its blocks take bytes of the file), a small file claiming a huge picture
// gets its preview refused instead of gigabytes. Arrays beyond the bound are
// an error in libjpeg (it keeps no backing store), raised before they are
// allocated.
long PreviewMemory(const ByteSource& bytes)
{
    constexpr std::uint64_t kBase = std::uint64_t(64) << 20, kPerByte = 64;
    const std::uint64_t limit =
        kBase + std::min<std::uint64_t>(bytes.Size(), std::uint64_t(1) << 40) * kPerByte;
    return long(std::min<std::uint64_t>(limit, std::uint64_t(LONG_MAX)));
}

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
Outcome ConsumeFirstCompleteScan(jpeg_decompress_struct& cinfo, const JpegErrorManager& err,
                                 const std::atomic<bool>* stop)
{
    for (;;) {
        if (StopRequested(stop))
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

// The output a request asks for: the picture itself, or a preview at the
// smallest DCT scale that gives its side, with the fast settings a preview
// affords. Whether it is a progressive file's preview from its first scans.
bool SetUpOutput(jpeg_decompress_struct& cinfo, const Request& request)
{
    const bool preview = request.previewSide > 0;
    UseFullSizeOutput(cinfo);
    if (preview) {
        cinfo.scale_num = PreviewScale(cinfo, request.previewSide);
        cinfo.scale_denom = 8;
        cinfo.dct_method = JDCT_ISLOW;
        cinfo.do_block_smoothing = FALSE;
        cinfo.do_fancy_upsampling = FALSE;
    }
    // A progressive file's preview at 1/8 needs only its first scans: in
    // buffered-image mode libjpeg outputs what the scans read so far show.
    const bool firstScan = preview && cinfo.progressive_mode && cinfo.scale_num == 1;
    cinfo.buffered_image = firstScan;
    jpeg_calc_output_dimensions(&cinfo);
    return firstScan;
}

// The picture's rows and a row for the library's output, or an error: an
// oversized picture is refused here, before the picture or the decoder's
// buffers are allocated (by SetSizeForOverwrite), and so is a preview of
// one, whose own size would pass.
void AllocateOutput(const jpeg_decompress_struct& cinfo, const Request& request, Bitmap& out,
                    std::vector<JSAMPLE>& scratchRow)
{
    if (request.previewSide > 0)
        CheckPictureSize(cinfo.image_width, cinfo.image_height);
    out.SetSizeForOverwrite(int(cinfo.output_width), int(cinfo.output_height));
    scratchRow.resize(ScratchRowSize(cinfo));
}

// The file from the end of its headers to its end, row by row, past the
// rows the bands told of already (final, and maybe being read); a
// progressive preview from its first scans only.
Outcome ReadFromStart(jpeg_decompress_struct& cinfo, const JpegErrorManager& err, Bitmap& out,
                      std::vector<JSAMPLE>& scratchRow, const Request& request, bool firstScan,
                      const RowsDone& rowsDone, int rowsTold)
{
    jpeg_start_decompress(&cinfo); // a file of many scans is read through here
    if (firstScan) {
        const Outcome read = ConsumeFirstCompleteScan(cinfo, err, request.stop);
        if (read != Outcome::Done)
            return read;
        jpeg_start_output(&cinfo, cinfo.input_scan_number);
    }
    ReadRows(cinfo,
             {out, scratchRow, 0, rowsTold, out.Height(), IsCmyk(cinfo), &rowsDone, request.stop});
    if (Stopped(request))
        return Outcome::Stopped;
    // The rest of a file previewed from its first scans is never read.
    if (!firstScan)
        jpeg_finish_decompress(&cinfo);
    return Stopped(request) ? Outcome::Stopped : Outcome::Done;
}

// The libjpeg part, kept free of objects with destructors between setjmp and
// the library's calls (here and in the functions it calls), so that the jump
// back skips nothing that needs running. Failed comes with `err` describing
// the decoder's error.
Outcome Decode(const ByteSource& bytes, JpegSource& source, Bitmap& out, JpegErrorManager& err,
               std::vector<JSAMPLE>& scratchRow, std::optional<PageFaultAhead>& faultAhead,
               const Request& request)
{
    jpeg_decompress_struct cinfo{};
    UseErrorManager(cinfo, err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        // A stop ends the data, which may make it look damaged.
        return Stopped(request) ? Outcome::Stopped : Outcome::Failed;
    }
    jpeg_create_decompress(&cinfo);
    if (request.previewSide > 0)
        cinfo.mem->max_memory_to_use = PreviewMemory(bytes);
    cinfo.src = source.Source();
    jpeg_read_header(&cinfo, TRUE);
    const bool firstScan = SetUpOutput(cinfo, request);
    try {
        AllocateOutput(cinfo, request, out, scratchRow);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    // A file with restart markers may decode in bands side by side; where it
    // cannot, this decoder carries on from the end of the headers.
    static const RowsDone kNobody;
    const RowsDone& rowsDone = request.rowsDone ? *request.rowsDone : kNobody;
    int rowsTold = 0;
    if (!firstScan && request.decoding.bands != 1 && !err.warned) {
        const FastPathOutcome bands =
            DecodeInBands(cinfo, bytes, source.Offset(), out, request.decoding.bands,
                          request.decoding.leaveBandsToHelpers, request.stop, rowsDone, rowsTold);
        if (bands.result == FastPathResult::Done) {
            jpeg_destroy_decompress(&cinfo);
            if (bands.reason == Fallback::None) // else the serial decode's, in its place
                bandDecodes.fetch_add(1, std::memory_order_relaxed);
            if (rowsDone && rowsTold < out.Height())
                rowsDone(out.Height());
            return Outcome::Done;
        }
        if (bands.result == FastPathResult::Stopped || Stopped(request)) {
            jpeg_destroy_decompress(&cinfo);
            return Outcome::Stopped;
        }
    }
    try {
        faultAhead.emplace(out.ScanLine(0),
                           std::size_t(out.BytesPerLine()) * std::size_t(out.Height()));
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    const Outcome outcome =
        ReadFromStart(cinfo, err, out, scratchRow, request, firstScan, rowsDone, rowsTold);
    jpeg_destroy_decompress(&cinfo);
    return outcome;
}

// A file is read as the decoder goes, never further than it needs: a
// progressive file's preview takes only its first scans, and a load stops
// at the end of the picture however long the file is.
Outcome Run(const ByteSource& bytes, Bitmap& out, const Request& request)
{
    JpegErrorManager err{};
    JpegSource source(bytes, request.stop);
    std::vector<JSAMPLE> scratchRow;
    std::optional<PageFaultAhead> faultAhead; // out here, where a jump back cannot skip it
    const Outcome outcome = Decode(bytes, source, out, err, scratchRow, faultAhead, request);
    if (outcome == Outcome::Failed)
        throw PictureError("JPEG error #" + std::to_string(err.code) + ": " + err.message);
    if (outcome == Outcome::NoFirstScan)
        throw PictureError("JPEG file ends before its first complete scan");
    return outcome;
}

} // namespace

void ReadJpeg(const unsigned char* data, std::size_t size, Bitmap& out, const RowsDone& rowsDone,
              JpegDecoding decoding)
{
    Run(ByteSource::InMemory(data, size), out, {0, &rowsDone, nullptr, decoding});
}

std::uint64_t JpegBandDecodes()
{
    return bandDecodes.load(std::memory_order_relaxed);
}

void ReadJpegFile(const std::string& fileName, Bitmap& out, const RowsDone& rowsDone,
                  JpegDecoding decoding)
{
    const FilePtr file = OpenInputFile(fileName);
    Run(ByteSource::OfFile(file.get()), out, {0, &rowsDone, nullptr, decoding});
}

bool ReadJpegPreview(const std::string& fileName, int side, Bitmap& out,
                     const std::atomic<bool>* stop)
{
    const FilePtr file = OpenInputFile(fileName);
    return ReadJpegPreview(file.get(), side, out, stop);
}

namespace {

bool Previewed(FastPathOutcome fast, const ByteSource& bytes, int side, Bitmap& out,
               const std::atomic<bool>* stop)
{
    if (fast.result != FastPathResult::LeftToLibjpeg)
        return fast.result == FastPathResult::Done;
    return Run(bytes, out, {side, nullptr, stop, {}}) == Outcome::Done;
}

} // namespace

bool ReadJpegPreview(std::FILE* file, int side, Bitmap& out, const std::atomic<bool>* stop)
{
    return Previewed(ReadDcPreview(file, side, out, stop), ByteSource::OfFile(file), side, out,
                     stop);
}

bool ReadJpegPreview(const unsigned char* data, std::size_t size, int side, Bitmap& out,
                     const std::atomic<bool>* stop)
{
    return Previewed(ReadDcPreview(data, size, side, out, stop), ByteSource::InMemory(data, size),
                     side, out, stop);
}

bool ReadJpegPreviewByLibjpeg(const unsigned char* data, std::size_t size, int side, Bitmap& out,
                              const std::atomic<bool>* stop)
{
    return Previewed({FastPathResult::LeftToLibjpeg, Fallback::AskedForLibjpeg},
                     ByteSource::InMemory(data, size), side, out, stop);
}

} // namespace vireska
