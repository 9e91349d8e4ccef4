/*
 * Decodes one strip of a JPEG with a libjpeg decompressor of its own, straight into the shared
 * Bitmap. It reads the header from the band's source, takes the output settings from
 * settings.header, skips the rows above and lets ReadRows deliver the kept ones, again for each
 * extension granted. A libjpeg error jumps back to the setjmp and gives false.
 */
#include "decoders/JpegBandDecode.h"

#include "picture/Bitmap.h"

#include <algorithm>

namespace vireska {

// Holds no objects with destructors between setjmp and the library's calls.
bool DecodeBand(jpeg_source_mgr* source, const BandRows& rows, Bitmap& out,
                std::vector<JSAMPLE>& scratch, const BandSettings& settings,
                const RowsDone* rowsDone)
{
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    UseErrorManager(cinfo, err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = source;
    jpeg_read_header(&cinfo, TRUE);
    UseOutputOf(settings.header, cinfo);
    jpeg_start_decompress(&cinfo);
    int keepEnd = std::min(out.Height(), rows.keepEnd);
    // With top 64 and 32 output rows the band reaches row 96, so a keepEnd of 100 is refused
    // before any row is written.
    if (int(cinfo.output_width) != out.Width() || rows.top + int(cinfo.output_height) < keepEnd) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (rows.skipTo > rows.top)
        jpeg_skip_scanlines(&cinfo, JDIMENSION(rows.skipTo - rows.top));
    int final = ReadRows(cinfo, {out, scratch, rows.top, rows.keepFrom, keepEnd, settings.cmyk,
                                 rowsDone, settings.stop, &err});
    while (rows.extend && !err.warned && final >= keepEnd && keepEnd < out.Height()) {
        const int further = std::min(out.Height(), (*rows.extend)(keepEnd));
        if (further <= keepEnd)
            break;
        final = ReadRows(cinfo, {out, scratch, rows.top, keepEnd, further, settings.cmyk, rowsDone,
                                 settings.stop, &err});
        keepEnd = further;
    }
    const bool kept = !err.warned && final >= keepEnd;
    // libjpeg raises an error if finished before its last row is read. Finishing can itself warn,
    // hence the second look at err.warned.
    if (rows.finish && kept && keepEnd == out.Height())
        jpeg_finish_decompress(&cinfo);
    const bool clean = kept && !err.warned;
    jpeg_destroy_decompress(&cinfo); // the rest of a band's data is never read
    return clean;
}

} // namespace vireska
