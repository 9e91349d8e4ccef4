#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vireska {

// The open-picture dialog: a file dialog with a preview pane beside the list,
// filtered to the picture types the graphics layer registers.
class OpenPictureDialog {
public:
    QString InitialDir;
    // The chosen file's full name, as the file system spells it.
    std::string FileName;

    // Decodes the preview of a file the program reads itself (nullopt: not
    // one of those; a null image: it cannot be read). Other files are
    // previewed by Qt's own readers.
    using PreviewDecoder = std::function<std::optional<QImage>(const std::string& fileName)>;
    PreviewDecoder Preview;

    static QStringList Filters();

    // Runs the dialog modally; true when the user confirmed a file.
    bool Execute(QWidget* owner);
};

} // namespace vireska
