#include "picture/InputFile.h"

#include "picture/PictureError.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vireska {

FilePtr OpenInputFile(const std::string& fileName)
{
    // Without blocking: opening a FIFO for reading would wait for a writer
    // for ever, and a device may wait too. Only a regular file gets further.
    const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    int fd = open(fileName.c_str(), flags);
    int error = errno;
    // A file another program holds a lease on (a file server's oplock or
    // delegation) refuses a non-blocking open while the kernel asks the
    // holder to give it up. It is asked again, never blocking, for a while:
    // a blocking open would wait up to the kernel's lease-break time (45 s)
    // on the GUI thread, and a blocking open of a name may meet a FIFO put in
    // its place meanwhile. Each file opened is checked below.
    const auto deadline = std::chrono::steady_clock::now() + kLeaseWait;
    while (fd < 0 && error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fd = open(fileName.c_str(), flags);
        error = errno;
    }
    if (fd < 0 && error == EWOULDBLOCK)
        throw PictureError(CannotOpenFile(fileName) + ". The file is in use by another program");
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
        error = errno;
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

long long ReadUpTo(int fd, std::uint64_t offset, void* data, std::size_t size)
{
    auto* at = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, at + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return static_cast<long long>(done);
}

} // namespace vireska
