#pragma once

#include <QPoint>

namespace vireska {

// "No position", in the view state's points.
inline constexpr QPoint kNoPoint{-1, -1};

// Where the picture sits in the view, and the pending line gesture.
struct ViewState {
    // View coordinates of the picture's top-left corner.
    QPoint ViewOffset{0, 0};
    // View coordinates of the last mouse move the view handled.
    QPoint LastMousePos = kNoPoint;
    // Picture coordinates of a line gesture's first and second end.
    QPoint LineStart = kNoPoint;
    QPoint LineEnd = kNoPoint;

    // A first end is marked and the second not yet.
    bool LinePending() const
    {
        return LineStart.x() != -1 && LineStart.y() != -1 && LineEnd == kNoPoint;
    }

    friend bool operator==(const ViewState&, const ViewState&) = default;
};

} // namespace vireska
