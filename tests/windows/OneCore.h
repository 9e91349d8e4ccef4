#pragma once

// Keeps the test process on one core while this lives, so that the cores
// the decoders count as available (the process's affinity) are one.
#include <windows.h>

class OnOneCore {
public:
    OnOneCore()
    {
        DWORD_PTR system = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &before_, &system) || before_ == 0)
            return;
        holds_ = SetProcessAffinityMask(GetCurrentProcess(), before_ & (~before_ + 1)) != 0;
    }
    ~OnOneCore()
    {
        if (holds_)
            SetProcessAffinityMask(GetCurrentProcess(), before_);
    }
    OnOneCore(const OnOneCore&) = delete;
    OnOneCore& operator=(const OnOneCore&) = delete;

    // False where the system would not.
    bool Holds() const { return holds_; }

private:
    DWORD_PTR before_ = 0;
    bool holds_ = false;
};
