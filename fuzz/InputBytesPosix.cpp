/*
 * Rewrites one in-memory file on each call and returns its descriptor's path.
 */
#include "fuzz/InputBytes.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

std::string AsFile(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("fuzz.bmp", 0);
    // Truncating first drops the tail of a longer previous input.
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    return "/proc/self/fd/" + std::to_string(fd);
}
