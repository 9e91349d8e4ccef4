/*
 * Wraps Qt's event delivery so that an exception from a handler ends in a report.
 */
#include "ui/Application.h"

#include "ui/ErrorGuard.h"

#include <QWidget>

namespace vireska {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Receivers that are not widgets have no window to pass.
        ReportCurrentException(receiver->isWidgetType() ? static_cast<QWidget*>(receiver)->window()
                                                        : nullptr);
        return false;
    }
}

} // namespace vireska
