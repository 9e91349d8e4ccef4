#pragma once

#include "decoders/ByteSource.h"
#include "decoders/FastPath.h"
#include "decoders/JpegBandDecode.h"
#include "decoders/JpegFrame.h"
#include "picture/RowsDone.h"

#include <cstdint>

namespace vireska {

class Bitmap;

// Decodes a sequential 8-bit Huffman JPEG without restart markers in bands
// side by side, for up to `threads` threads (the calling one among them):
// - the calling thread decodes the file from its start at once, as the
//   serial decode does, band after band, for as long as no helper has taken
//   the next band;
// - the helpers read the scan in shares with our own entropy pass and link
//   them (JpegSyncShares.h), then take bands from the bottom up, each
//   decoded by libjpeg from a stream that starts at its first MCU row as
//   if a restart marker stood there (JpegSyncStream.h), with one MCU row of
//   context above and below where the sampling needs it.
// So the calling thread never waits for a helper that has not run: if none
// gets a core, the load costs the serial decode. Where a helper's band
// meets anything unusual, the calling thread decodes on through the rest.
//
// Done with a reason where no helper's band is in the picture: the calling
// thread decoded it all, as the serial decode does.
//
// `frame` is the file's frame, whose entropy-coded data starts at
// `dataStart`; `settings.header` the file's decompressor as DecodeInBands
// has it. The outcome, `rowsDone` and `rowsTold` are as for DecodeInBands:
// the calling thread's rows are told as they come.
// How many threads (0: one per available core, none where the data is too
// little to be worth a helper), and whether the calling thread leaves every
// band but its first to the helpers (for the tests).
struct SyncThreads {
    int count = 0;
    bool leaveToHelpers = false;
};

FastPathOutcome DecodeInSyncBands(const ByteSource& bytes, std::uint64_t dataStart,
                                  const JpegFrame& frame, SyncThreads threads, Bitmap& out,
                                  const BandSettings& settings, const RowsDone& rowsDone,
                                  int& rowsTold);

// How many pictures had bands of helpers in them so far, for the tests.
std::uint64_t JpegSyncBandDecodes();

} // namespace vireska
