#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace vireska {

// Asks for a picture to open in Qt's file dialog, with a preview pane beside
// the list and six picture types to filter by (JPEG, bitmaps, icons and
// metafiles). It starts in the folder of `lastFile`, the file chosen the
// time before, with that file selected and previewed; the first time
// (`lastFile` empty) in the user's pictures folder, else the home folder.
// The chosen file's full name, or nothing when the user cancels.
//
// The dialog keeps nothing between runs: Qt's file dialog would read and
// write its state (view, history, places) in QtProject.conf, shared by every
// Qt program of the user.
std::optional<QString> AskForPictureFile(QWidget* owner, const QString& lastFile);

} // namespace vireska
