#pragma once

#include <QPoint>

namespace vireska {

// Where the picture sits in the view, and the pending line gesture.
struct ViewState {
    // View coordinates of the picture's top-left corner.
    QPoint ViewOffset{0, 0};
    // View coordinates of the last mouse move the view handled; (-1, -1): none.
    QPoint LastMousePos{-1, -1};
    // Picture coordinates of a line gesture's first and second end; (-1, -1): none.
    QPoint LineStart{-1, -1};
    QPoint LineEnd{-1, -1};

    friend bool operator==(const ViewState&, const ViewState&) = default;
};

} // namespace vireska
