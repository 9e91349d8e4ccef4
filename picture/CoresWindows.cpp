/*
 * Counts the set bits of the process's affinity mask, else the hardware threads.
 */
#include "picture/Cores.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>
#include <windows.h>

namespace vireska {

int AvailableCores()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // The call can succeed with a zero mask when threads span several processor groups.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(std::uint64_t(process));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

} // namespace vireska
