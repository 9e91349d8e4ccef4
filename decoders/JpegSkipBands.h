#pragma once

#include "decoders/ByteSource.h"
#include "decoders/FastPath.h"
#include "decoders/JpegBandDecode.h"
#include "picture/RowsDone.h"

#include <cstdint>

namespace vireska {

class Bitmap;

// Decodes a sequential JPEG of `mcuRows` MCU rows, whose restart markers
// (if any) cannot start bands, in up to `bands` bands side by side, each by
// a decompressor that reads the stream from its start and skips to its
// band's first row with jpeg_skip_scanlines: that entropy-decodes the rows
// above into nothing, without inverse DCT, upsampling or colour conversion,
// and leaves the decoder where a decode of the whole file stands there, so
// that the band's rows are that decode's. The first band runs on the
// calling thread, the others each on a helper; a skipped row costs less
// than a decoded one, so the bands grow shorter down the picture, for all
// to end together.
//
// `settings.header` is the file's decompressor as DecodeInBands has it,
// whose entropy-coded data starts at `dataStart`. The outcome, `rowsDone`
// and `rowsTold` are as for DecodeInBands. A scaled output is left to
// libjpeg (a DCT-scaled preview is mostly entropy decoding, which skipping
// does not save), and so is a file when no helper thread starts or `bands`
// is 1: one thread decodes it fastest from the start.
FastPathOutcome DecodeInSkipBands(const ByteSource& bytes, std::uint64_t dataStart, int mcuRows,
                                  int bands, Bitmap& out, const BandSettings& settings,
                                  const RowsDone& rowsDone, int& rowsTold);

// How many pictures have been decoded in skip bands so far, for the tests.
std::uint64_t JpegSkipBandDecodes();

} // namespace vireska
