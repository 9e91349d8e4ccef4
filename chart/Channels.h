#pragma once

#include "picture/Color.h"

namespace vireska {

// A sample is the colour of a picture's pixel, 3 bytes and nothing else.
static_assert(sizeof(Color) == 3);

// (R + G + B) / 3 rounded to nearest; a third can never be a tie. The picture
// view's read-out truncates instead, and must not use this.
constexpr int Brightness(Color s)
{
    return (int(s.r) + s.g + s.b + 1) / 3;
}

// The four values the chart plots for every sample.
enum class Channel { R, G, B, Brightness };
inline constexpr int kChannelCount = 4;

constexpr int ChannelValue(Color s, Channel c)
{
    switch (c) {
    case Channel::R:
        return s.r;
    case Channel::G:
        return s.g;
    case Channel::B:
        return s.b;
    case Channel::Brightness:
        break;
    }
    return Brightness(s);
}

} // namespace vireska
