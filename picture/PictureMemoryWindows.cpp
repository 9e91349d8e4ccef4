#include "picture/PictureMemory.h"

#include "picture/FaultPages.h"

#include <malloc.h>
#include <windows.h>

namespace vireska {

namespace {

constexpr std::size_t kAlign = 32;

// Large pages need the right to lock memory (SeLockMemoryPrivilege), which
// an administrator grants per account; it is switched on for this process
// once, where the account has it. Without it: ordinary pages, same result.
std::size_t LargePageSize()
{
    static const std::size_t size = [] {
        const std::size_t minimum = GetLargePageMinimum();
        HANDLE token = nullptr;
        if (minimum == 0 ||
            !OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
            return std::size_t(0);
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        const bool granted =
            LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege",
                                  &privileges.Privileges[0].Luid) &&
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
            GetLastError() == ERROR_SUCCESS; // not ERROR_NOT_ALL_ASSIGNED
        CloseHandle(token);
        return granted ? minimum : std::size_t(0);
    }();
    return size;
}

} // namespace

void ReleasePictureMemory::operator()(std::uint8_t* p) const
{
    if (!p)
        return;
    // Large buffers are regions of their own, starting where VirtualAlloc put
    // them; a heap block never starts a region (its header comes first).
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(p, &region, sizeof region) != 0 && region.AllocationBase == p)
        VirtualFree(p, 0, MEM_RELEASE);
    else
        _aligned_free(p);
}

PictureMemory AllocatePictureMemory(std::size_t bytes)
{
    if (!IsHugePageSize(bytes))
        return PictureMemory(static_cast<std::uint8_t*>(
            _aligned_malloc((bytes + kAlign - 1) & ~(kAlign - 1), kAlign)));
    // Committed at once as one region, so that the system hands it over in
    // one call; on large pages where the account may lock memory.
    if (const std::size_t large = LargePageSize()) {
        const std::size_t rounded = (bytes + large - 1) & ~(large - 1);
        if (void* p = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES,
                                   PAGE_READWRITE))
            return PictureMemory(static_cast<std::uint8_t*>(p));
    }
    return PictureMemory(static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
}

// Locking a range faults its pages in without touching what they hold, as
// Linux's MADV_POPULATE_WRITE does; unlocked at once, they stay, unpinned.
// A lock must fit the process's minimum working set, which is raised once
// by two steps' size; where it cannot be, the decoder takes the faults itself.
bool FaultPagesIn(std::uint8_t* data, std::size_t bytes)
{
    static const bool roomToLock = [] {
        SIZE_T minimum = 0, maximum = 0;
        return GetProcessWorkingSetSize(GetCurrentProcess(), &minimum, &maximum) &&
               SetProcessWorkingSetSize(GetCurrentProcess(), minimum + 2 * kHugePage,
                                        maximum + 2 * kHugePage);
    }();
    if (!roomToLock || !VirtualLock(data, bytes))
        return false;
    VirtualUnlock(data, bytes);
    return true;
}

} // namespace vireska
