#pragma once

#include <atomic>

namespace vireska::testing {

// While set, every new thread fails to start with EAGAIN.
extern std::atomic<bool> FailThreadStart;
// While set, threads started by any thread but the main one fail so: a
// worker may start, but not the helpers it would start (Qt's pool's).
extern std::atomic<bool> FailThreadStartOffMainThread;
// While 0 or more, how many more threads may start; those after fail so.
extern std::atomic<int> ThreadStartsLeft;
// How many starts were refused.
extern std::atomic<int> RefusedThreadStarts;

} // namespace vireska::testing
