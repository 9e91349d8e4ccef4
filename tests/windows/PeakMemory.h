#pragma once

// The test process's memory as Windows counts it (its working set). Windows
// keeps one peak for a process's whole life and limits memory only through
// job objects, which Wine does not enforce: the tests that need a reset peak
// or a limit are skipped here.
#include <QtGlobal>

#include <windows.h>

#include <psapi.h> // after windows.h, which it needs

inline constexpr bool kSanitized = false; // no sanitizer in the Windows build

inline bool ResetPeakMemory()
{
    return false;
}

inline qint64 MemoryInUseKib()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
               ? qint64(counters.WorkingSetSize / 1024)
               : 0;
}

inline qint64 PeakMemoryRiseKib(qint64 baseKib)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
               ? qint64(counters.PeakWorkingSetSize / 1024) - baseKib
               : 0;
}

// The C library's heap gives back what it can by itself.
inline qint64 ResidentBytesInUse()
{
    _heapmin();
    return MemoryInUseKib() * 1024;
}

class AddressSpaceLimit {
public:
    static constexpr bool kAvailable = false;
    explicit AddressSpaceLimit(qint64) {}
    bool Set() const { return false; }
    bool Lift() { return true; }
};
