// A pthread_create that refuses to start threads, as under a thread limit or
// with no memory left for a stack. Linked into a test, it fails while
// FailThreadStart is set; preloaded into another program (LD_PRELOAD), it
// fails while VIRESKA_FAIL_THREADS is in the environment. Otherwise it
// passes the call on.
#include "FailingThreadStart.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

namespace vireska::testing {

std::atomic<bool> FailThreadStart{false};
std::atomic<int> RefusedThreadStarts{0};

} // namespace vireska::testing

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument)
{
    using namespace vireska::testing;
    const bool fromEnvironment = std::getenv("VIRESKA_FAIL_THREADS") != nullptr;
    if (FailThreadStart.load() || fromEnvironment) {
        // A preloaded shim has no other way to show that it took part.
        static const char kRefused[] = "thread start refused\n";
        if (RefusedThreadStarts.fetch_add(1) == 0 && fromEnvironment)
            (void)!write(STDERR_FILENO, kRefused, sizeof kRefused - 1);
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, start, argument);
}
