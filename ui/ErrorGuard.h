#pragma once

class QWidget;

namespace vireska {

// Shows the text of the exception being handled in an error box owned by
// `owner`. Call it from a catch block.
void ReportCurrentException(QWidget* owner);

// Runs one event's handler; an exception that escapes it ends that event
// only, is reported, and the program carries on. Nothing is thrown through Qt.
template <class Handler> void RunGuarded(QWidget* owner, Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        ReportCurrentException(owner);
    }
}

} // namespace vireska
