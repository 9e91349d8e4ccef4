#pragma once

// What both fuzz targets do with an input: decode it into a fresh picture,
// where the decoder's refusals are expected and anything else is a finding.
#include "picture/Bitmap.h"
#include "picture/PictureError.h"

template <class Decode> void DecodeExpectingRefusals(Decode decode)
{
    try {
        vireska::Bitmap picture(vireska::PixelFormat::Bgr24);
        decode(picture);
    } catch (const vireska::PictureError&) {
    }
}
