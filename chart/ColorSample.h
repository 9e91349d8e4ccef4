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

} // namespace vireska
