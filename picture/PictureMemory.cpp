#include "PictureMemory.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <sys/mman.h>

namespace vireska {

namespace {

constexpr std::size_t kAlign = 32;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

void ReleasePictureMemory::operator()(std::uint8_t* p) const
{
    std::free(p);
}

bool IsHugePageSize(std::size_t bytes)
{
    return bytes >= 2 * kHugePage;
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

PageFaultAhead::PageFaultAhead(std::uint8_t* data, std::size_t bytes)
{
    if (!data || !IsHugePageSize(bytes))
        return;
    // The thread only saves time: where it cannot be had (a thread limit,
    // no memory left for its stack) the decoder takes the faults itself.
    try {
        thread_ = std::thread([this, data, bytes] {
            for (std::size_t at = 0; at < bytes && !stop_.load(std::memory_order_relaxed);
                 at += kHugePage) {
                // Populates without writing (Linux 5.14 on); where the kernel
                // has no such advice the decoder simply takes the faults itself.
                const std::size_t n = std::min(kHugePage, bytes - at);
                if (madvise(data + at, n, MADV_POPULATE_WRITE) != 0)
                    break;
            }
        });
    } catch (const std::exception&) { // std::system_error, or no memory for its state
    }
}

PageFaultAhead::~PageFaultAhead()
{
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
}

} // namespace vireska
