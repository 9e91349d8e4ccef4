// Runs a fuzz target over every file named on the command line or found in a
// folder named there, so that the corpora are replayed without libFuzzer,
// and tells why the JPEG fast paths left inputs to libjpeg, how often.
#include "decoders/FastPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    Replay(entry.path()), ++count;
        } else {
            Replay(arg), ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    for (const auto& [reason, times] : vireska::LeftToLibjpegCounts())
        std::printf("left to libjpeg %llu times: %s\n", static_cast<unsigned long long>(times),
                    vireska::FallbackName(reason));
    return count > 0 ? 0 : 1;
}
