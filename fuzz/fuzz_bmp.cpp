// libFuzzer target: any bytes through the bitmap reader.
#include "Bitmap.h"
#include "BmpReader.h"
#include "PictureError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        vireska::Bitmap picture(vireska::PixelFormat::Bgr24);
        vireska::ReadBmp(data, size, picture);
    } catch (const vireska::PictureError&) {
    }
    return 0;
}
