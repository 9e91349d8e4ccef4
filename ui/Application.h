#pragma once

#include <QApplication>

namespace vireska {

// The application object. Whatever a handler lets escape is caught at the
// event loop's door, shown in an error box, and the program
// goes on: no exception ever unwinds through Qt.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vireska
