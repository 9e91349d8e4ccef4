#include "InputFile.h"

#include "PictureError.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vireska {

std::string CannotOpenFile(const std::string& fileName)
{
    // The name's bytes as they came; whoever shows the text decodes them
    // as the system's encoding (UTF-8) spells names.
    return "Cannot open file \"" + fileName + "\"";
}

FilePtr OpenInputFile(const std::string& fileName)
{
    FilePtr file(std::fopen(fileName.c_str(), "rb"));
    if (!file)
        throw PictureError(CannotOpenFile(fileName) + ". " + std::strerror(errno));
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        throw PictureError(CannotOpenFile(fileName) + ". Not a regular file");
    return file;
}

FileContents ReadAll(std::FILE* file, const std::string& fileName)
{
    struct stat info {};
    if (fstat(fileno(file), &info) != 0)
        throw PictureError(CannotOpenFile(fileName) + ". " + std::strerror(errno));
    FileContents contents;
    contents.size = std::size_t(info.st_size);
    if (contents.size == 0)
        return contents;
    contents.data = AllocatePictureMemory(contents.size);
    if (!contents.data)
        throw PictureError("Out of memory reading a file of " + std::to_string(contents.size) +
                           " bytes");
    if (std::fread(contents.data.get(), 1, contents.size, file) != contents.size)
        throw PictureError(CannotOpenFile(fileName) + ". Read error");
    return contents;
}

} // namespace vireska
