#pragma once

#include "picture/RowsDone.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>

namespace vireska {

class Bitmap;

// The extension of a file name: from the last "." of its last part to the
// end, dot included; empty when that part has no dot. Only A-Z are
// lower-cased, whatever the encoding of the rest.
std::string FileExtension(const std::string& fileName);

enum class PictureKind { Jpeg, Bmp, Unsupported };
PictureKind KindOf(const std::string& fileName);

// Why a file of another type reads nothing.
inline constexpr const char* kUnsupportedPictureText = "Only .jpg and .bmp files can be opened";

// Reads a ".jpg" or ".bmp" file into `picture` (24-bit blue, green, red
// rows). Any other extension reads nothing and leaves `picture` as it is.
// Returns the kind the name gave; errors throw. `rowsDone`, if given, is told
// on the reading thread as the rows from the top become final (see
// RowsDone), so that a caller can use them while the rest decodes.
PictureKind ReadPictureFile(const std::string& fileName, Bitmap& picture,
                            const RowsDone& rowsDone = {});

// A preview whose longer side has at least `side` pixels (ReadJpegPreview,
// ReadBmpPreview), from a file opened already (OpenInputFile), whose name
// is `fileName`: a bitmap by its extension, a JPEG by its extension or by
// its content (the open dialog lists .jpeg and .jpe files too). The kind
// read; Unsupported when neither, having read nothing; nothing when `stop`
// was set before the preview was done.
std::optional<PictureKind> ReadPicturePreview(std::FILE* file, const std::string& fileName,
                                              int side, Bitmap& preview,
                                              const std::atomic<bool>* stop);
// The same, opening the file itself.
std::optional<PictureKind> ReadPicturePreview(const std::string& fileName, int side,
                                              Bitmap& preview, const std::atomic<bool>* stop);

} // namespace vireska
