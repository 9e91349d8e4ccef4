#pragma once

#include "picture/RowsDone.h"
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <string>

namespace vireska {

class Bitmap;

// Decodes a JPEG file into `out` as 24-bit blue, green, red rows, top row
// first: full size, floating-point IDCT, block smoothing and fancy upsampling.
// Grayscale keeps all 256 levels; CMYK and YCCK are converted to RGB. A
// decoder error throws "JPEG error #N: <the library's message>"; warnings,
// such as a truncated file, are not errors. `out` is unspecified on error.
// `rowsDone` hears of the rows as they are decoded, top to bottom.
//
// A sequential file is decoded in bands of MCU rows side by side, with the
// same result: bands that start at restart markers where they fall at the
// starts of MCU rows, sync bands where there are none; anything
// unusual in it has it decoded from start to end, as every other file.
struct JpegDecoding {
    // How many bands at most: 0 for one per available core, at least two;
    // 1 decodes every file from start to end, the reference for the bands.
    int bands = 0;
    // For the tests: the calling thread leaves every band but its first to
    // the helpers whenever the sync bands' chain holds, instead of taking
    // the next band itself while no helper has it.
    bool leaveBandsToHelpers = false;
};
void ReadJpeg(const unsigned char* data, std::size_t size, Bitmap& out,
              const RowsDone& rowsDone = {}, JpegDecoding decoding = {});

// How many pictures have been decoded in bands so far, for the tests.
std::uint64_t JpegBandDecodes();

// The same for a file, read only as far as the decoder goes; a file that
// cannot be opened throws "Cannot open file".
void ReadJpegFile(const std::string& fileName, Bitmap& out, const RowsDone& rowsDone = {},
                  JpegDecoding decoding = {});

// A preview of a JPEG file whose longer side has at least `side` pixels (all
// of them when the picture is smaller): decoded at the smallest of libjpeg's
// DCT scales n/8 that gives it, with the integer IDCT and neither block
// smoothing nor fancy upsampling. A picture too large to open, or one that
// cannot be decoded, throws as ReadJpegFile does. A progressive file
// previewed at 1/8 is decoded from its first scans only, up to the first
// after which every component has its DC; one that ends before that throws.
// False when `stop` was set before the preview was done; it is polled
// between rows.
bool ReadJpegPreview(const std::string& fileName, int side, Bitmap& out,
                     const std::atomic<bool>* stop = nullptr);
// The same from a file opened already, read from its start by offset.
bool ReadJpegPreview(std::FILE* file, int side, Bitmap& out,
                     const std::atomic<bool>* stop = nullptr);
bool ReadJpegPreview(const unsigned char* data, std::size_t size, int side, Bitmap& out,
                     const std::atomic<bool>* stop = nullptr);

// The same preview made by libjpeg alone, its buffered-image mode for a
// progressive file at 1/8, never the DC preview (JpegDcPreview): what that decoder
// must agree with, for the tests and the fuzzer.
bool ReadJpegPreviewByLibjpeg(const unsigned char* data, std::size_t size, int side, Bitmap& out,
                              const std::atomic<bool>* stop = nullptr);

} // namespace vireska
