#include "picture/InputFile.h"

#include "picture/PictureError.h"

#include <cerrno>
#include <cstring>

namespace vireska {

std::string CannotOpenFile(const std::string& fileName)
{
    // The name's bytes as they came; whoever shows the text decodes them
    // as the system's encoding (UTF-8) spells names.
    return "Cannot open file \"" + fileName + "\"";
}

bool ReadAt(std::FILE* file, std::uint64_t offset, void* data, std::size_t size,
            const std::string& fileName)
{
    const long long n = ReadUpTo(fileno(file), offset, data, size);
    if (n < 0)
        throw PictureError(CannotOpenFile(fileName) + ". " + std::strerror(errno));
    return std::size_t(n) == size;
}

} // namespace vireska
