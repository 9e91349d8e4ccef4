#include "JpegBytes.h"

#include "InputFile.h"

#include <algorithm>
#include <cstring>

namespace vireska {

std::size_t JpegBytes::Read(std::uint64_t offset, unsigned char* to, std::size_t n) const
{
    if (fd < 0) {
        if (offset >= size)
            return 0;
        n = std::size_t(std::min<std::uint64_t>(n, size - offset));
        std::memcpy(to, data + offset, n);
        return n;
    }
    const long long got = ReadUpTo(fd, base + offset, to, n);
    return got < 0 ? 0 : std::size_t(got); // a read error ends the data as the file's end does
}

} // namespace vireska
