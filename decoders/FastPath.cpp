#include "FastPath.h"

#include <mutex>

namespace vireska {

namespace {

// Rare next to a decode: a lock is cheap enough.
std::mutex countsLock;
std::map<std::string, std::uint64_t> counts;

} // namespace

FastPathOutcome LeftToLibjpeg(const char* reason)
{
    try {
        const std::lock_guard<std::mutex> hold(countsLock);
        ++counts[reason];
    } catch (const std::exception&) {
        // No memory for the count: the outcome stands without it.
    }
    return {FastPathResult::LeftToLibjpeg, reason};
}

std::map<std::string, std::uint64_t> LeftToLibjpegCounts()
{
    const std::lock_guard<std::mutex> hold(countsLock);
    return counts;
}

} // namespace vireska
