#pragma once

#include "RowsDone.h"
#include <cstddef>

#include <string>

namespace vireska {

class Bitmap;

// Decodes a JPEG file into `out` as 24-bit blue, green, red rows, top row
// first: full size, floating-point IDCT, block smoothing and fancy upsampling.
// Grayscale keeps all 256 levels; CMYK and YCCK are converted to RGB. A
// decoder error throws "JPEG error #N: <the library's message>"; warnings,
// such as a truncated file, are not errors. `out` is unspecified on error.
// `rowsDone` hears of the rows as they are decoded, top to bottom.
void ReadJpeg(const unsigned char* data, std::size_t size, Bitmap& out,
              const RowsDone& rowsDone = {});

// The same for a file; a file that cannot be opened throws "Cannot open file".
void ReadJpegFile(const std::string& fileName, Bitmap& out, const RowsDone& rowsDone = {});

} // namespace vireska
