#pragma once

#include <atomic>

namespace vireska {

// Whether a caller's stop flag, if it gave one, asks a decode to stop: the
// one check every decoder makes between rows and steps.
inline bool StopRequested(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace vireska
