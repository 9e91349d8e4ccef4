#pragma once

#include <optional>
#include <string>

class QMimeData;

namespace vireska {

// The first local file a drag carries, its name as the file system spells
// it (the bytes it came in, whatever their encoding); none when the drag
// carries no local file, which the window then refuses.
std::optional<std::string> FirstDroppedFile(const QMimeData* mime);

} // namespace vireska
