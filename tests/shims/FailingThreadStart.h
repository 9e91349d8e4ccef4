#pragma once

#include <atomic>

namespace vireska::testing {

// While set, every new thread fails to start with EAGAIN.
extern std::atomic<bool> FailThreadStart;
// How many starts were refused.
extern std::atomic<int> RefusedThreadStarts;

} // namespace vireska::testing
