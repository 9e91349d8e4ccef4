#pragma once

#include <cstdint>

namespace vireska {

// One sampled colour: red, green and blue, 3 bytes and nothing else.
struct ColorSample {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    friend constexpr bool operator==(ColorSample, ColorSample) = default;
};
static_assert(sizeof(ColorSample) == 3);

// (R + G + B) / 3 rounded to nearest; a third can never be a tie. The picture
// view's read-out truncates instead, and must not use this.
constexpr int Brightness(ColorSample s)
{
    return (int(s.R) + s.G + s.B + 1) / 3;
}

// The four values the chart plots for every sample.
enum class Channel { R, G, B, Brightness };
inline constexpr int kChannelCount = 4;

constexpr int ChannelValue(ColorSample s, Channel c)
{
    switch (c) {
    case Channel::R:
        return s.R;
    case Channel::G:
        return s.G;
    case Channel::B:
        return s.B;
    case Channel::Brightness:
        break;
    }
    return Brightness(s);
}

} // namespace vireska
