#pragma once

#include <cstdint>

namespace vireska {

// A 24-bit RGB colour.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(Color, Color) = default;
};

// The 0xffRRGGBB word of a 32-bit display pixel.
constexpr std::uint32_t ToRgb32(Color c)
{
    return 0xff000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}

constexpr Color FromRgb32(std::uint32_t v)
{
    return {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

} // namespace vireska
