#pragma once

#include <Qt>

namespace vireska {

// What a mouse event carries: the buttons held at that moment, the one just
// pressed included, and the modifier keys.
enum ShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
};

class ShiftState {
public:
    constexpr ShiftState() = default;
    constexpr explicit ShiftState(unsigned flags) : flags_(flags) {}
    constexpr bool Contains(ShiftFlag f) const { return (flags_ & f) != 0; }
    constexpr unsigned Flags() const { return flags_; }

    static ShiftState From(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

private:
    unsigned flags_ = 0;
};

enum class MouseButton { Left, Right, Middle, Other };

} // namespace vireska
