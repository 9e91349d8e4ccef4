#pragma once

// Keeps the test's thread on one core while this lives, so that the cores
// the decoders count as available (the thread's affinity) are one.
#include <sched.h>

class OnOneCore {
public:
    OnOneCore()
    {
        if (sched_getaffinity(0, sizeof before_, &before_) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                holds_ = sched_setaffinity(0, sizeof one, &one) == 0;
                return;
            }
    }
    ~OnOneCore()
    {
        if (holds_)
            sched_setaffinity(0, sizeof before_, &before_);
    }
    OnOneCore(const OnOneCore&) = delete;
    OnOneCore& operator=(const OnOneCore&) = delete;

    // False where the system would not.
    bool Holds() const { return holds_; }

private:
    cpu_set_t before_{};
    bool holds_ = false;
};
