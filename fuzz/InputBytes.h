#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes as a file the preview can open by name: one file, rewritten for
// each input (in memory where the system allows), one file per platform.
std::string AsFile(const std::uint8_t* data, std::size_t size);
