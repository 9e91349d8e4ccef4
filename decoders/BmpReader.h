#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>

namespace vireska {

class Bitmap;

// Reads a Windows or OS/2 bitmap into `out` as 24-bit blue, green, red rows,
// top row first. Header sizes 12, 16..64, 108 and 124; 1, 2, 4, 8, 16, 24 and
// 32 bits a pixel; uncompressed, RLE4, RLE8, bit fields and alpha bit fields;
// bottom-up or top-down; palettes of any declared size. Every bound is checked
// against the data: anything truncated or inconsistent throws "Bitmap image is
// not valid". Alpha is ignored. `out` is left unspecified on error.
void ReadBmp(const unsigned char* data, std::size_t size, Bitmap& out);

// The same for a file; a file that cannot be opened throws "Cannot open file".
// Only what the picture can use is read: the head and the pixel data (at
// most 4 bytes a pixel of RLE data), however long the file is.
void ReadBmpFile(const std::string& fileName, Bitmap& out);

// A preview of a bitmap file that fits side x side (the picture's own size
// when it is smaller), its aspect kept: each preview pixel is the nearest
// stored pixel, read straight from the file's rows, and only the rows shown
// are read. RLE data, which cannot be read by row, is decoded in one pass
// into the preview's pixels. What cannot be opened throws as ReadBmpFile
// does. False when `stop` was set before the preview was done.
bool ReadBmpPreview(const std::string& fileName, int side, Bitmap& out,
                    const std::atomic<bool>* stop = nullptr);
// The same from a file opened already; `fileName` names it in errors.
bool ReadBmpPreview(std::FILE* file, const std::string& fileName, int side, Bitmap& out,
                    const std::atomic<bool>* stop = nullptr);

} // namespace vireska
