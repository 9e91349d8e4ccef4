#include "picture/PictureMemory.h"

#include "picture/FaultPages.h"

#include <cstdlib>
#include <sys/mman.h>

namespace vireska {

namespace {

constexpr std::size_t kAlign = 32;

} // namespace

void ReleasePictureMemory::operator()(std::uint8_t* p) const
{
    std::free(p);
}

PictureMemory AllocatePictureMemory(std::size_t bytes)
{
    // A 20-megapixel picture touched in 4 KiB pages costs some 15 000 page
    // faults, which on a virtual machine take longer than decoding it.
    if (!IsHugePageSize(bytes))
        return PictureMemory(static_cast<std::uint8_t*>(
            std::aligned_alloc(kAlign, (bytes + kAlign - 1) & ~(kAlign - 1))));
    const std::size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    auto* p = static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, rounded));
    if (p)
        madvise(p, rounded, MADV_HUGEPAGE);
    return PictureMemory(p);
}

bool FaultPagesIn(std::uint8_t* data, std::size_t bytes)
{
    // Populates without writing (Linux 5.14 on); where the kernel has no
    // such advice the decoder simply takes the faults itself.
    return madvise(data, bytes, MADV_POPULATE_WRITE) == 0;
}

} // namespace vireska
