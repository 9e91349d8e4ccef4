#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vireska {

// Memory for picture-sized buffers: rows can start on 32-byte boundaries,
// and large buffers ask for huge pages. Contents are not initialised.
struct ReleasePictureMemory {
    void operator()(std::uint8_t* p) const;
};
using PictureMemory = std::unique_ptr<std::uint8_t[], ReleasePictureMemory>;

// Null when the memory cannot be had.
PictureMemory AllocatePictureMemory(std::size_t bytes);

} // namespace vireska
