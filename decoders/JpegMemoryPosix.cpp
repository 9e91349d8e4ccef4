// libjpeg's system-dependent memory functions, the part of its memory
// manager meant to be replaced per platform. The library calls them through
// its PLT, so these definitions, exported from the program, take the place
// of its own (plain malloc and free).
#include "decoders/JpegMemory.h"

#include "picture/PictureMemory.h"

#include <atomic>
#include <cstdlib>

#include <jpeglib.h>

namespace vireska {

namespace {

std::atomic<std::size_t> hugeInUse{0};
std::atomic<std::size_t> hugeAllocated{0};

} // namespace

JpegLargeBlocks JpegLargeBlocksUsed()
{
    return {hugeInUse.load(), hugeAllocated.load()};
}

} // namespace vireska

// A progressive 20-megapixel file's coefficients take some 100 MB, zeroed
// before the first row comes out: in 4 KiB pages that is tens of thousands
// of page faults, which on a virtual machine cost more than the decoding.
extern "C" void* jpeg_get_large(j_common_ptr, std::size_t size)
{
    if (!vireska::IsHugePageSize(size))
        return std::malloc(size);
    void* block = vireska::AllocatePictureMemory(size).release();
    if (block) {
        vireska::hugeInUse.fetch_add(1, std::memory_order_relaxed);
        vireska::hugeAllocated.fetch_add(1, std::memory_order_relaxed);
    }
    return block;
}

extern "C" void jpeg_free_large(j_common_ptr, void* block, std::size_t size)
{
    if (block && vireska::IsHugePageSize(size))
        vireska::hugeInUse.fetch_sub(1, std::memory_order_relaxed);
    std::free(block); // what aligned_alloc gives, free takes back
}
