#pragma once

#include "ColorSample.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireska {

// The samples taken during the run, oldest first. It only ever grows: nothing
// is changed, removed or reordered once appended.
class SampleList {
public:
    void Append(std::uint8_t r, std::uint8_t g, std::uint8_t b) { items_.push_back({r, g, b}); }

    std::int64_t Count() const { return std::int64_t(items_.size()); }
    bool Empty() const { return items_.empty(); }
    const ColorSample& operator[](std::int64_t i) const { return items_[std::size_t(i)]; }
    const ColorSample* begin() const { return items_.data(); }
    const ColorSample* end() const { return items_.data() + items_.size(); }

private:
    std::vector<ColorSample> items_;
};

} // namespace vireska
