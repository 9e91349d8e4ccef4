#pragma once

#include "decoders/FastPath.h"

#include <atomic>
#include <cstddef>
#include <cstdio>

namespace vireska {

class Bitmap;

// A progressive JPEG's preview at 1/8 of its size from its DC: one pixel a
// block, its DC coefficient, from every DC-first scan up to the one after
// which every component has its DC (other scans before it skipped), as
// libjpeg shows them at that scale
// (its colour conversion; subsampled chroma replicated). Only the DC of
// each block is kept, a byte a block and component, where libjpeg's
// buffered-image mode would allocate and clear every coefficient of the
// picture (128 bytes a block) to show the same: that made previews of full
// chroma files several times slower than 4:2:0 ones, and a small file that
// claims a large picture cost that much memory.
//
// Reads the stream from its start (a file by offset, its stdio position left
// alone), only as far as those scans. Taken: Huffman-coded progressive
// files in YCbCr, RGB or grayscale whose longer side is at least 8 x `side`.
// Anything else, anything libjpeg would refuse, or anything unusual on the
// way (damaged data, restart markers out of order, odd sampling, a scan
// longer than any coding of its blocks) is left to libjpeg, with the reason
// (FastPath.h), and libjpeg decodes it as before: what is taken here shows
// what libjpeg shows. A picture too large to open throws as a load would; a
// file that ends before its first complete scan throws "JPEG file ends
// before its first complete scan". Stopped when `stop` was set before the
// end.
FastPathOutcome ReadDcPreview(std::FILE* file, int side, Bitmap& out,
                              const std::atomic<bool>* stop);
FastPathOutcome ReadDcPreview(const unsigned char* data, std::size_t size, int side, Bitmap& out,
                              const std::atomic<bool>* stop);

} // namespace vireska
