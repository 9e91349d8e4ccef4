#pragma once

#include <cstddef>
#include <cstdint>

namespace vireska {

// What the page-fault helper asks of the system, one file per platform.
inline constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Whether this system can fault a buffer's pages in without touching them.
bool CanFaultPagesIn();

// Faults `bytes` from `data` in, contents untouched; false to give up.
bool FaultPagesIn(std::uint8_t* data, std::size_t bytes);

} // namespace vireska
