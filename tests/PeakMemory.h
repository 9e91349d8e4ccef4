#pragma once

// The peak resident memory of the test process from a starting point on,
// as the kernel counts it (VmHWM, reset through clear_refs).
#include <QFile>
#include <QRegularExpression>

#include <optional>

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
