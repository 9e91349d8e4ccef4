#pragma once

// Windows has no limit on a process's threads that a test could set.
inline bool LimitThreadStarts(int)
{
    return false;
}
