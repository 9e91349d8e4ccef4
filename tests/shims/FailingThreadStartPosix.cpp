/*
 * Finds the next pthread_create after the shim's own in the symbol search order, and writes the
 * refusal notice straight to file descriptor 2.
 */
#include "tests/shims/ThreadStartShim.h"

#include <dlfcn.h>
#include <unistd.h>

namespace vireska::testing {

PthreadCreate NextPthreadCreate()
{
    static const auto next = reinterpret_cast<PthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

void SayThreadStartRefused()
{
    static const char kRefused[] = "thread start refused\n";
    (void)!write(STDERR_FILENO, kRefused, sizeof kRefused - 1);
}

} // namespace vireska::testing
