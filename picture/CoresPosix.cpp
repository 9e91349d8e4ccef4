/*
 * Counts the CPUs the calling thread may run on, else the hardware threads.
 */
#include "picture/Cores.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace vireska {

int AvailableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    // hardware_concurrency() may return 0 for unknown.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

} // namespace vireska
