#pragma once

#include <QString>
#include <QStringList>

#include <string>

class QWidget;

namespace vireska {

// The open-picture dialog: a file dialog with a preview pane beside the list,
// filtered to six picture types (JPEG, bitmaps, icons and metafiles).
class OpenPictureDialog {
public:
    QString InitialDir;
    // The chosen file's full name, as the file system spells it.
    std::string FileName;

    static QStringList Filters();

    // Runs the dialog modally; true when the user confirmed a file.
    bool Execute(QWidget* owner);
};

} // namespace vireska
