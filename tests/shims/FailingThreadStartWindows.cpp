// With libstdc++ linked into the test program, std::thread's calls reach
// the shim's pthread_create first; the real one is winpthreads' DLL's.
#include "tests/shims/ThreadStartShim.h"

#include <windows.h>

namespace vireska::testing {

PthreadCreate NextPthreadCreate()
{
    static const auto next = reinterpret_cast<PthreadCreate>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"libwinpthread-1.dll"), "pthread_create")));
    return next;
}

void SayThreadStartRefused()
{
    static const char kRefused[] = "thread start refused\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kRefused, sizeof kRefused - 1, &written, nullptr);
}

} // namespace vireska::testing
