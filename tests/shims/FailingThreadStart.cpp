// A pthread_create that refuses to start threads, as under a thread limit or
// with no memory left for a stack. Linked into a test, it fails while
// FailThreadStart is set; preloaded into another program (LD_PRELOAD, on
// Linux), it fails while VIRESKA_FAIL_THREADS is in the environment. A test
// may also let a number of threads start and refuse the rest.
// Otherwise it passes the call on to the system's (ThreadStartShim.h).
#include "tests/shims/FailingThreadStart.h"
#include "tests/shims/ThreadStartShim.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace vireska::testing {

std::atomic<bool> FailThreadStart{false};
std::atomic<bool> FailThreadStartOffMainThread{false};
std::atomic<int> ThreadStartsLeft{-1};
std::atomic<int> RefusedThreadStarts{0};

namespace {

// Takes one of the starts left, where they are counted; false when none is.
bool TakeAStart()
{
    int left = ThreadStartsLeft.load();
    while (left > 0 && !ThreadStartsLeft.compare_exchange_weak(left, left - 1)) {
    }
    return left != 0;
}

// Static objects are made on the main thread, in a test or a preloaded shim.
const std::thread::id kMainThread = std::this_thread::get_id();

} // namespace

} // namespace vireska::testing

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument)
{
    using namespace vireska::testing;
    const bool fromEnvironment = std::getenv("VIRESKA_FAIL_THREADS") != nullptr;
    const bool offMain =
        FailThreadStartOffMainThread.load() && std::this_thread::get_id() != kMainThread;
    if (FailThreadStart.load() || offMain || fromEnvironment || !TakeAStart()) {
        // A preloaded shim has no other way to show that it took part.
        if (RefusedThreadStarts.fetch_add(1) == 0 && fromEnvironment)
            SayThreadStartRefused();
        return EAGAIN;
    }
    return NextPthreadCreate()(thread, attributes, start, argument);
}
