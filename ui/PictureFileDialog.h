#pragma once

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace vireska {

// Asks for a picture to open in Qt's file dialog, starting in `folder`, with
// a preview pane beside the list and six picture types to filter by (JPEG,
// bitmaps, icons and metafiles). The chosen file's full name, as the file
// system spells it, or nothing when the user cancels.
std::optional<std::string> AskForPictureFile(QWidget* owner, const QString& folder);

} // namespace vireska
