#pragma once

#include <chrono>
#include <functional>

namespace vireska {

// Work nobody waits for (the open dialog's previews), each on a thread of
// its own that is never joined, so that no such work can keep the program
// from ending. Qt's thread pool cannot serve here: a thread that fails to
// start stays counted as busy, and the application then waits for it for
// ever when it ends.

// Starts `work` on a new thread; false when no thread can be had (a thread
// limit, no memory for its stack), and `work` never runs.
bool StartDetached(std::function<void()> work);

// Runs `task` on the GUI thread's event loop, later, unless the application
// object is already going. Safe on any thread.
void RunOnGuiThread(std::function<void()> task);

// Waits, at most `patience`, until no detached work runs; whether none does.
// The application object waits so when it ends, a second at most: work
// that was told to stop ends within a row of its picture.
bool WaitForDetachedWork(std::chrono::milliseconds patience);

} // namespace vireska
