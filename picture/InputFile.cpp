#include "InputFile.h"

#include "PictureError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vireska {

std::string CannotOpenFile(const std::string& fileName)
{
    // The name's bytes as they came; whoever shows the text decodes them
    // as the system's encoding (UTF-8) spells names.
    return "Cannot open file \"" + fileName + "\"";
}

FilePtr OpenInputFile(const std::string& fileName)
{
    // Without blocking: opening a FIFO for reading would wait for a writer
    // for ever, and a device may wait too. Only a regular file gets further.
    const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
    int fd = open(fileName.c_str(), flags | O_NONBLOCK);
    // A file another program holds a lease on (a file server's oplock or
    // delegation) refuses a non-blocking open; a blocking one waits for the
    // lease to be given up. Only a regular file may wait.
    int error = errno;
    struct stat named {};
    if (fd < 0 && error == EWOULDBLOCK && stat(fileName.c_str(), &named) == 0 &&
        S_ISREG(named.st_mode)) {
        fd = open(fileName.c_str(), flags);
        error = errno;
    }
    if (fd < 0)
        throw PictureError(CannotOpenFile(fileName) + ". " + std::strerror(error));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        throw PictureError(CannotOpenFile(fileName) + ". Not a regular file");
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FilePtr file(fdopen(fd, "rb"));
    if (!file) {
        const int error = errno;
        close(fd);
        throw PictureError(CannotOpenFile(fileName) + ". " + std::strerror(error));
    }
    return file;
}

std::uint64_t FileSize(std::FILE* file, const std::string& fileName)
{
    struct stat info {};
    if (fstat(fileno(file), &info) != 0)
        throw PictureError(CannotOpenFile(fileName) + ". " + std::strerror(errno));
    return std::uint64_t(info.st_size);
}

bool ReadAt(std::FILE* file, std::uint64_t offset, void* data, std::size_t size,
            const std::string& fileName)
{
    auto* at = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = pread(fileno(file), at, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw PictureError(CannotOpenFile(fileName) + ". " + std::strerror(errno));
        if (n == 0)
            return false;
        at += n;
        offset += std::uint64_t(n);
        size -= std::size_t(n);
    }
    return true;
}

FileContents ReadAll(std::FILE* file, const std::string& fileName)
{
    FileContents contents;
    contents.size = std::size_t(FileSize(file, fileName));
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

FileContents ReadWholeFile(const std::string& fileName)
{
    const FilePtr file = OpenInputFile(fileName);
    return ReadAll(file.get(), fileName);
}

} // namespace vireska
