#pragma once

#include <QGuiApplication>

namespace vireska {

// The wait cursor over the whole application for as long as it lives, for
// work that keeps the window from answering (a picture's load).
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace vireska
