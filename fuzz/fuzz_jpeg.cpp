// libFuzzer target: any bytes through the JPEG decoder, the picture and the
// preview.
#include "decoders/JpegDcPreview.h"
#include "decoders/JpegReader.h"
#include "fuzz/Decoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The decoder's refusal, or empty.
template <class Decode> std::string Refusal(Decode decode)
{
    try {
        decode();
    } catch (const vireska::PictureError& e) {
        return e.what();
    }
    return {};
}

bool SamePixels(const vireska::Bitmap& a, const vireska::Bitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Width()) * 3) != 0)
            return false;
    return true;
}

// The first-scan preview shows libjpeg's pixels or leaves the file to it,
// and refuses where libjpeg does.
void CompareFirstScanWithLibjpeg(const std::uint8_t* data, std::size_t size)
{
    vireska::Bitmap fast(vireska::PixelFormat::Bgr24), reference(vireska::PixelFormat::Bgr24);
    vireska::FastPathOutcome outcome;
    const std::string fastError =
        Refusal([&] { outcome = vireska::ReadDcPreview(data, size, 1, fast, nullptr); });
    if (fastError.empty() && outcome.result == vireska::FastPathResult::LeftToLibjpeg)
        return;
    const std::string referenceError =
        Refusal([&] { vireska::ReadJpegPreviewByLibjpeg(data, size, 1, reference); });
    if (fastError.empty() != referenceError.empty() ||
        (fastError.empty() && !SamePixels(fast, reference)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ClaimsTooMuch(data, size))
        return 0;
    // Decoded in bands and from start to end: the same pixels, the same refusal.
    vireska::Bitmap serial(vireska::PixelFormat::Bgr24), banded(vireska::PixelFormat::Bgr24);
    const std::string serialError =
        Refusal([&] { vireska::ReadJpeg(data, size, serial, {}, vireska::JpegDecoding{1}); });
    for (const int bands : {2, 5}) {
        if (Refusal([&] {
                vireska::ReadJpeg(data, size, banded, {}, vireska::JpegDecoding{bands, true});
            }) != serialError ||
            (serialError.empty() && !SamePixels(banded, serial)))
            std::abort();
    }
    DecodeExpectingRefusals(
        [&](vireska::Bitmap& preview) { vireska::ReadJpegPreview(data, size, 64, preview); });
    // At 1/8 whatever the picture's size: a progressive file's first scans.
    DecodeExpectingRefusals(
        [&](vireska::Bitmap& preview) { vireska::ReadJpegPreview(data, size, 1, preview); });
    CompareFirstScanWithLibjpeg(data, size);
    return 0;
}
