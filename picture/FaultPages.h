#pragma once

#include <cstddef>
#include <cstdint>

namespace vireska {

// What the page-fault helper asks of the system, one file per platform.
inline constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Faults `bytes` from `data` in, contents untouched; false where this
// system cannot (the helper then gives up, and the decoder takes the faults).
bool FaultPagesIn(std::uint8_t* data, std::size_t bytes);

} // namespace vireska
