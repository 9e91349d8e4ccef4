/*
 * Opens files and reads them whole, turning each failure into a PlatformError that names the file.
 * ReadAll takes the full file size but reads from the current position, so it expects a freshly
 * opened file.
 */
#include "InputFile.h"

#include "PlatformError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vireska {

std::string CannotOpenFile(const std::string& fileName)
{
    // Shown to the user: the name as the system's encoding spells it.
    return "Cannot open file \"" +
           QFile::decodeName(QByteArray::fromStdString(fileName)).toStdString() + "\"";
}

FilePtr OpenInputFile(const std::string& fileName)
{
    FilePtr file(std::fopen(fileName.c_str(), "rb"));
    if (!file)
        throw PlatformError(CannotOpenFile(fileName) + ". " + std::strerror(errno));
    // On Linux fopen also succeeds on a folder, so the kind is checked on the open file. A throw
    // here closes it through FilePtr.
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        throw PlatformError(CannotOpenFile(fileName) + ". Not a regular file");
    return file;
}

std::vector<unsigned char> ReadAll(std::FILE* file, const std::string& fileName)
{
    struct stat info {};
    if (fstat(fileno(file), &info) != 0)
        throw PlatformError(CannotOpenFile(fileName));
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(std::size_t(info.st_size));
    } catch (const std::bad_alloc&) {
        throw PlatformError("Out of memory reading \"" + fileName + "\"");
    }
    // Fewer bytes than fstat reported counts as a read error; an empty file skips the read.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        throw PlatformError(CannotOpenFile(fileName) + ". Read error");
    return bytes;
}

} // namespace vireska
