#pragma once

#include <functional>

class QWidget;

namespace vireska {

// The default error handler: runs one event's handler; an exception that
// escapes it ends that event only, its text is shown in an error box owned by
// `owner`, and the program carries on. Nothing is thrown through Qt.
void RunGuarded(QWidget* owner, const std::function<void()>& handler);

} // namespace vireska
