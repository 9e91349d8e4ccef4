#include "picture/InputFile.h"

#include "picture/PictureError.h"
#include "picture/WideNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <mutex>
#include <thread>
#include <windows.h>

namespace vireska {

namespace {

// The C library's texts for the system's errors, as on Linux.
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    default:
        return EIO;
    }
}

[[noreturn]] void Refuse(const std::string& fileName, const char* reason)
{
    throw PictureError(CannotOpenFile(fileName) + ". " + reason);
}

// A name Windows takes for a device (CON.jpg, NUL.bmp, COM1.jpg in any
// folder) or a pipe resolves to the \\.\ namespace: refused before anything
// is opened, since a device may wait.
bool NamesADevice(const std::wstring& name)
{
    const DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return false;
    std::wstring full(n, L'\0');
    if (GetFullPathNameW(name.c_str(), n, full.data(), nullptr) == 0)
        return false;
    return std::wcsncmp(full.c_str(), L"\\\\.\\", 4) == 0;
}

// Reads at an offset move a synchronous handle's position, which whoever
// reads the same descriptor in order (Qt's icon reader in the preview)
// relies on: each read puts it back, and reads from several threads take
// turns so that none puts back another's.
std::mutex positionLock;

} // namespace

FilePtr OpenInputFile(const std::string& fileName)
{
    // UTF-16 for the system, so that a name in any script opens, whatever
    // the ANSI code page.
    const std::wstring name = WideName(fileName);
    if (name.empty() && !fileName.empty())
        Refuse(fileName, std::strerror(EILSEQ));
    if (NamesADevice(name))
        Refuse(fileName, "Not a regular file");
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        Refuse(fileName, std::strerror(ErrnoOf(GetLastError())));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        Refuse(fileName, "Not a regular file");

    // Others may go on reading, writing, renaming or deleting it meanwhile,
    // as on Linux. A file another program holds open without sharing it is
    // asked for again, without blocking, for a while.
    const auto open = [&] {
        return CreateFileW(name.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE handle = open();
    DWORD error = GetLastError();
    const auto deadline = std::chrono::steady_clock::now() + kLeaseWait;
    while (handle == INVALID_HANDLE_VALUE && error == ERROR_SHARING_VIOLATION &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        handle = open();
        error = GetLastError();
    }
    if (handle == INVALID_HANDLE_VALUE &&
        (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION))
        Refuse(fileName, "The file is in use by another program");
    if (handle == INVALID_HANDLE_VALUE)
        Refuse(fileName, std::strerror(ErrnoOf(error)));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        Refuse(fileName, "Not a regular file");
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        Refuse(fileName, std::strerror(EMFILE));
    }
    FilePtr file(_fdopen(fd, "rb"));
    if (!file) {
        const int fdopenError = errno;
        _close(fd);
        Refuse(fileName, std::strerror(fdopenError));
    }
    return file;
}

std::uint64_t FileSize(std::FILE* file, const std::string& fileName)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(reinterpret_cast<HANDLE>(_get_osfhandle(fileno(file))), &size))
        Refuse(fileName, std::strerror(ErrnoOf(GetLastError())));
    return std::uint64_t(size.QuadPart);
}

long long ReadUpTo(int fd, std::uint64_t offset, void* data, std::size_t size)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    auto* at = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    const std::lock_guard<std::mutex> lock(positionLock);
    LARGE_INTEGER position{};
    SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT);
    bool failed = false;
    while (done < size) {
        const std::uint64_t from = offset + done;
        OVERLAPPED where{};
        where.Offset = DWORD(from);
        where.OffsetHigh = DWORD(from >> 32);
        const DWORD step = DWORD(std::min<std::size_t>(size - done, std::size_t(1) << 30));
        DWORD n = 0;
        if (!ReadFile(handle, at + done, step, &n, &where)) {
            failed = GetLastError() != ERROR_HANDLE_EOF;
            break;
        }
        if (n == 0)
            break;
        done += n;
    }
    SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    if (failed) {
        errno = EIO;
        return -1;
    }
    return static_cast<long long>(done);
}

} // namespace vireska
