#pragma once

#include <cstddef>

namespace vireska {

// libjpeg's large blocks (a progressive file's coefficient buffer above all)
// come from here: those that IsHugePageSize takes (4 MiB and more) on huge
// pages, the rest from malloc. What the decoders have asked for so far, for tests and benchmarks.
struct JpegLargeBlocks {
    std::size_t hugeInUse = 0;     // huge-page blocks not yet given back
    std::size_t hugeAllocated = 0; // huge-page blocks ever handed out
};
JpegLargeBlocks JpegLargeBlocksUsed();

} // namespace vireska
