// libFuzzer target: any bytes through the JPEG decoder, the picture and the
// preview.
#include "Decoding.h"
#include "JpegReader.h"

#include <cstddef>
#include <cstdint>

namespace {

// Frames that claim more than this are skipped here, in the harness only, as
// libjpeg-turbo's own fuzzers do: huge pictures make slow runs that find
// little else.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 20;

// Whether any start-of-frame marker in the data claims too large a frame.
bool ClaimsTooMuch(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i + 9 <= size; ++i) {
        if (data[i] != 0xff)
            continue;
        const std::uint8_t m = data[i + 1];
        const bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (!frame)
            continue;
        const std::int64_t h = data[i + 5] << 8 | data[i + 6];
        const std::int64_t w = data[i + 7] << 8 | data[i + 8];
        if (w * h > kMaxPixels)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ClaimsTooMuch(data, size))
        return 0;
    DecodeExpectingRefusals(
        [&](vireska::Bitmap& picture) { vireska::ReadJpeg(data, size, picture); });
    DecodeExpectingRefusals(
        [&](vireska::Bitmap& preview) { vireska::ReadJpegPreview(data, size, 64, preview); });
    // At 1/8 whatever the picture's size: a progressive file's first scans.
    DecodeExpectingRefusals(
        [&](vireska::Bitmap& preview) { vireska::ReadJpegPreview(data, size, 1, preview); });
    return 0;
}
