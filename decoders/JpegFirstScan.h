#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>

namespace vireska {

class Bitmap;

enum class FirstScanOutcome { Done, Stopped, LeftToLibjpeg };

// A progressive JPEG's preview at 1/8 of its size from its first scans: one
// pixel a block, its DC coefficient, from the scans up to the first after
// which every component has its DC, as libjpeg shows them at that scale
// (its colour conversion; subsampled chroma replicated). Only the DC of
// each block is kept, a byte a block and component, where libjpeg's
// buffered-image mode would allocate and clear every coefficient of the
// picture (128 bytes a block) to show the same: that made previews of full
// chroma files several times slower than 4:2:0 ones, and a small file that
// claims a large picture cost that much memory.
//
// Reads `file` from its start with pread (its stdio stream is left
// untouched), only as far as those scans. Taken: Huffman-coded progressive
// files in YCbCr, RGB or grayscale whose longer side is at least 8 x `side`.
// Anything else, anything libjpeg would refuse, or anything unusual on the
// way (damaged data, restart markers out of order, odd sampling, a scan
// longer than any coding of its blocks), is LeftToLibjpeg, which decodes it
// as before: what is taken here shows what libjpeg shows. A picture too large to open throws as a
// load would; a file that ends before its first complete scan throws "JPEG file ends before its
// first complete scan". Stopped when `stop` was set before the end.
FirstScanOutcome ReadFirstScanPreview(std::FILE* file, int side, Bitmap& out,
                                      const std::atomic<bool>* stop);
FirstScanOutcome ReadFirstScanPreview(const unsigned char* data, std::size_t size, int side,
                                      Bitmap& out, const std::atomic<bool>* stop);

} // namespace vireska
