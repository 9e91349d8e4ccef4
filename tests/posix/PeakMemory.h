#pragma once

// The test process's memory as Linux counts it: the peak resident memory
// from a starting point on (VmHWM, reset through clear_refs), the memory in
// use, and a limit on its address space.
#include <QFile>
#include <QRegularExpression>

#include <malloc.h>
#include <optional>
#include <sys/resource.h>

// Sanitizers' shadow memory, quarantine and checks make a build slower and
// its memory larger than a user's.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

namespace peak_memory {

inline std::optional<qint64> StatusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? std::optional(m.captured(1).toLongLong()) : std::nullopt;
}

} // namespace peak_memory

// Resets the peak to the memory in use now; false where the kernel cannot.
inline bool ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// How far the peak rose above `baseKib` (the memory in use at the reset).
inline qint64 PeakMemoryRiseKib(qint64 baseKib)
{
    return peak_memory::StatusKib("VmHWM").value_or(0) - baseKib;
}

inline qint64 MemoryInUseKib()
{
    return peak_memory::StatusKib("VmRSS").value_or(0);
}

// The memory the process holds, once the C library gave back what it keeps
// freed for reuse: a leak shows, the allocator's caching does not.
inline qint64 ResidentBytesInUse()
{
    malloc_trim(0);
    return MemoryInUseKib() * 1024;
}

// Allows the process `room` bytes of address space more than it has now,
// until the returned restorer runs; false where no limit can be set.
class AddressSpaceLimit {
public:
    static constexpr bool kAvailable = true;
    explicit AddressSpaceLimit(qint64 room)
    {
        set_ = getrlimit(RLIMIT_AS, &old_) == 0;
        rlimit tight = old_;
        tight.rlim_cur = rlim_t(peak_memory::StatusKib("VmSize").value_or(0) * 1024 + room);
        set_ = set_ && setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit() { Lift(); }
    bool Set() const { return set_; }
    // Restores the limit from before; true when it could.
    bool Lift()
    {
        if (!set_)
            return true;
        set_ = false;
        return setrlimit(RLIMIT_AS, &old_) == 0;
    }

private:
    rlimit old_{};
    bool set_ = false;
};
