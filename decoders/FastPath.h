#pragma once

// How a fast path of the JPEG decoders (the restart-marker bands, the DC
// preview) ended, and why one left a file to libjpeg's decode from the
// start: the reasons are counted, so that the tests and the fuzzer can tell
// why a file fell back, not only that its picture is the serial one.
#include <cstdint>
#include <map>
#include <string>

namespace vireska {

enum class FastPathResult { Done, Stopped, LeftToLibjpeg };

struct FastPathOutcome {
    FastPathResult result = FastPathResult::LeftToLibjpeg;
    const char* reason = ""; // why it was left to libjpeg: a string literal
};

inline FastPathOutcome FastPathDone()
{
    return {FastPathResult::Done, ""};
}
inline FastPathOutcome FastPathStopped()
{
    return {FastPathResult::Stopped, ""};
}

// The outcome of leaving a file to libjpeg for `reason`, counted.
FastPathOutcome LeftToLibjpeg(const char* reason);

// How often each reason was given so far in this process.
std::map<std::string, std::uint64_t> LeftToLibjpegCounts();

} // namespace vireska
