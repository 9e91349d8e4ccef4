// libFuzzer target: any bytes through the bitmap reader, the picture and the
// preview (which reads from a file: an in-memory one here).
#include "decoders/BmpReader.h"
#include "fuzz/Decoding.h"
#include "fuzz/InputBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Headers that claim more than this (512 x 512) are skipped here, in the
// harness only: the reader itself takes up to its own limits, but a fuzzer
// that spends its time filling large pictures finds little else.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 18;

std::int64_t U16(const std::uint8_t* p)
{
    return p[0] | p[1] << 8;
}

std::int64_t I32(const std::uint8_t* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

bool ClaimsTooMuch(const std::uint8_t* data, std::size_t size)
{
    if (size < 26)
        return false;
    const bool core = U16(data + 14) == 12 && data[16] == 0 && data[17] == 0;
    const std::int64_t w = core ? U16(data + 18) : I32(data + 18);
    const std::int64_t h = core ? U16(data + 20) : I32(data + 22);
    return std::llabs(w) * std::llabs(h) > kMaxPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ClaimsTooMuch(data, size))
        return 0;
    DecodeExpectingRefusals(
        [&](vireska::Bitmap& picture) { vireska::ReadBmp(data, size, picture); });
    DecodeExpectingRefusals([&](vireska::Bitmap& preview) {
        vireska::ReadBmpPreview(AsFile(data, size), 64, preview);
    });
    return 0;
}
