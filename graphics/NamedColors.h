#pragma once

#include "picture/Color.h"

namespace vireska {

// The colours the program draws with by name.
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kRed{255, 0, 0};
inline constexpr Color kGreen{0, 128, 0};
inline constexpr Color kBlue{0, 0, 255};
inline constexpr Color kGray{128, 128, 128};
inline constexpr Color kWhite{255, 255, 255};

} // namespace vireska
