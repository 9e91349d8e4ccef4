#pragma once

// What both kinds of JPEG bands share: one band's rows decoded by a
// decompressor of its own, set up as the file's, and the threads they run on.
#include "decoders/JpegLibrary.h"
#include "picture/RowsDone.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace vireska {

class Bitmap;

// How every band is decoded: as the file's own decompressor is set up to be.
struct BandSettings {
    const jpeg_decompress_struct& header;
    int rowsPerMcuRow; // of the output, scaled
    bool cmyk;
    const std::atomic<bool>* stop;
};

// The rows a band's decompressor gives, as picture rows: its first output
// row is picture row `top`; it skips to `skipTo` (entropy decoding alone),
// reads and drops the rows up to `keepFrom` (an upper neighbour that
// upsampling needs) and keeps those up to `keepEnd`. With `finish` it then
// reads what follows the scan, up to the end of the picture, as the decode
// of the whole file does, so that whatever is there counts.
// With `extend`, once the rows up to keepEnd are kept, it is asked how far
// to go on from there: keepEnd again to stop. `finish` counts only where the
// rows reach the picture's end.
struct BandRows {
    int top = 0, skipTo = 0, keepFrom = 0, keepEnd = 0;
    bool finish = false;
    const std::function<int(int keptEnd)>* extend = nullptr;
};

// Decodes one band from `source` into its rows of `out`, with `scratch` a row
// of the output (four samples a pixel for CMYK): true when it kept every row
// with no warning or error. `rowsDone` hears of its kept rows as they come,
// on this thread, each final however the band ends (a warning ends the rows,
// the row it came in untold).
bool DecodeBand(jpeg_source_mgr* source, const BandRows& rows, Bitmap& out,
                std::vector<JSAMPLE>& scratch, const BandSettings& settings,
                const RowsDone* rowsDone);

// Passes the first band's rows on to `rowsDone` and keeps their count in
// `told`, which so holds however the band ends (an error leaves DecodeBand
// by a jump, past its own count).
inline RowsDone TellingRows(const RowsDone& rowsDone, int& told)
{
    return [&rowsDone, &told](int rows) {
        told = rows;
        rowsDone(rows);
    };
}

// Joins the helper threads however the decoding ends.
struct Helpers {
    std::vector<std::thread> threads;
    ~Helpers()
    {
        for (std::thread& t : threads)
            t.join();
    }
};

} // namespace vireska
