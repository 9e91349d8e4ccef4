/*
 * Chooses between the JPEG and BMP readers and reports which kind was chosen. A full read goes by
 * the extension alone, while a preview of a file with any other extension also checks its first
 * three bytes. Nothing here catches the readers' exceptions; a preview that a reader reports as
 * not done comes back as an empty optional.
 */
#include "decoders/PictureFile.h"

#include "decoders/BmpReader.h"
#include "decoders/JpegMarkers.h"
#include "decoders/JpegReader.h"
#include "picture/InputFile.h"

namespace vireska {

std::string FileExtension(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t partStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and partStart is
    // 4, so the result is empty.
    if (dot == std::string::npos || dot < partStart)
        return {};
    std::string ext = fileName.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

PictureKind KindOf(const std::string& fileName)
{
    const std::string ext = FileExtension(fileName);
    if (ext == ".jpg")
        return PictureKind::Jpeg;
    if (ext == ".bmp")
        return PictureKind::Bmp;
    return PictureKind::Unsupported;
}

PictureKind ReadPictureFile(const std::string& fileName, Bitmap& picture, const RowsDone& rowsDone)
{
    const PictureKind kind = KindOf(fileName);
    // Only the JPEG reader receives rowsDone, so a caller gets no row reports for a BMP and must
    // rely on the return.
    if (kind == PictureKind::Jpeg)
        ReadJpegFile(fileName, picture, rowsDone);
    else if (kind == PictureKind::Bmp)
        ReadBmpFile(fileName, picture);
    return kind;
}

namespace {

// Every JPEG file starts with its SOI marker and the next marker's 0xff.
bool HoldsJpeg(std::FILE* file, const std::string& fileName)
{
    unsigned char start[3] = {};
    return ReadAt(file, 0, start, sizeof start, fileName) && start[0] == jpeg::kMarkerByte &&
           start[1] == jpeg::kSoi && start[2] == jpeg::kMarkerByte;
}

} // namespace

std::optional<PictureKind> ReadPicturePreview(std::FILE* file, const std::string& fileName,
                                              int side, Bitmap& preview,
                                              const std::atomic<bool>* stop)
{
    PictureKind kind = KindOf(fileName);
    // Content counts only when the name settles nothing: a JPEG named .bmp still goes to the BMP
    // reader.
    if (kind == PictureKind::Unsupported && HoldsJpeg(file, fileName))
        kind = PictureKind::Jpeg;
    if (kind == PictureKind::Jpeg && !ReadJpegPreview(file, side, preview, stop))
        return std::nullopt;
    if (kind == PictureKind::Bmp && !ReadBmpPreview(file, fileName, side, preview, stop))
        return std::nullopt;
    return kind;
}

std::optional<PictureKind> ReadPicturePreview(const std::string& fileName, int side,
                                              Bitmap& preview, const std::atomic<bool>* stop)
{
    // Owns the file until the return, as the other overload only borrows the pointer.
    const FilePtr file = OpenInputFile(fileName);
    return ReadPicturePreview(file.get(), fileName, side, preview, stop);
}

} // namespace vireska
