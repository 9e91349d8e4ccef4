#pragma once

#include "decoders/ByteSource.h"
#include "decoders/FastPath.h"
#include "decoders/JpegLibrary.h"
#include "picture/RowsDone.h"

#include <atomic>
#include <cstdint>

namespace vireska {

class Bitmap;

// Decodes a sequential JPEG in bands of MCU rows side by side, up to
// `bands` of them (0: one per available core, at least two), each by libjpeg
// set up as `header` is (the picture, or a scaled preview). Where the
// restart markers fall at the starts of MCU rows, each band starts at a
// marker one MCU row above its first row and reads one MCU row beyond its
// last, so that upsampling sees the same neighbours as in a decode of the
// whole file, and its rows are exactly that decode's. A file without them
// goes to sync bands (JpegSyncBands.h); one whose markers no band can start
// at is left to libjpeg.
//
// `header` is the file's decompressor after jpeg_read_header, without a
// warning so far, its output set up and its dimensions calculated; its
// entropy-coded data starts at `dataStart`; `out` has the output's size.
// Done when every row of `out` is decoded. Otherwise, with `out`'s rows in
// any state: Stopped when `stop` was set before the bands were done, and
// left to libjpeg, with the reason, for a file that is not for bands
// (progressive, too small for two bands) and for anything unusual in one
// (markers missing or out of sequence, anything after the scan but its end,
// an error or a warning in any band): the caller then decodes the file from
// the start, as if this had not been tried. Where a helper thread cannot
// start, a restart band is decoded on the calling thread.
//
// `rowsDone` hears of the first band's rows as they come, on the calling
// thread: `rowsTold` of them, which are the whole file's decode whatever
// the rest holds, so that a decode from the start after this need neither
// write nor tell of them again. It hears of the others only from whoever
// gets Done.
FastPathOutcome DecodeInBands(const jpeg_decompress_struct& header, const ByteSource& bytes,
                              std::uint64_t dataStart, Bitmap& out, int bands, bool leaveToHelpers,
                              const std::atomic<bool>* stop, const RowsDone& rowsDone,
                              int& rowsTold);

} // namespace vireska
