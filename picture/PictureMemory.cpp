#include "picture/PictureMemory.h"

#include "picture/FaultPages.h"

#include <algorithm>
#include <exception>

namespace vireska {

bool IsHugePageSize(std::size_t bytes)
{
    return bytes >= 2 * kHugePage;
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
                 at += kHugePage)
                if (!FaultPagesIn(data + at, std::min(kHugePage, bytes - at)))
                    break;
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
