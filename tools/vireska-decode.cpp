// vireska-decode IN [OUT.ppm]: loads a picture with the program's own
// loading code and writes the working picture as binary PPM (red, green,
// blue); without OUT it only loads it, so that a whole-process timing
// measures the load alone. On failure prints the program's error text to
// stderr, leaves no output behind, and exits 1.
#include "decoders/PictureFile.h"
#include "picture/Bitmap.h"
#include "picture/RowsDone.h"
#include "tools/SystemFiles.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace vireska;

namespace {

typedef unsigned char Bytes16 __attribute__((vector_size(16)));

// Blue, green, red to red, green, blue, four pixels a step: one 16-byte load
// covers them, one shuffle reverses each triple, and the store's last four
// bytes are overwritten by the next step.
[[gnu::always_inline]] inline void SwapRedAndBlue(const unsigned char* bgr, unsigned char* rgb,
                                                  std::size_t width)
{
    std::size_t x = 0;
    for (; x + 6 <= width; x += 4) { // the load stays inside the row
        Bytes16 v;
        std::memcpy(&v, bgr + 3 * x, sizeof v);
#if defined(__clang__)
        v = __builtin_shufflevector(v, v, 2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
#else
        v = __builtin_shuffle(v, Bytes16{2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15});
#endif
        std::memcpy(rgb + 3 * x, &v, sizeof v);
    }
    for (; x < width; ++x) {
        rgb[3 * x] = bgr[3 * x + 2];
        rgb[3 * x + 1] = bgr[3 * x + 1];
        rgb[3 * x + 2] = bgr[3 * x];
    }
}

using RowConverter = void (*)(const unsigned char*, unsigned char*, std::size_t);

[[gnu::target("avx2")]] void SwapRedAndBlueAvx2(const unsigned char* bgr, unsigned char* rgb,
                                                std::size_t width)
{
    SwapRedAndBlue(bgr, rgb, width);
}

[[gnu::target("ssse3")]] void SwapRedAndBlueSsse3(const unsigned char* bgr, unsigned char* rgb,
                                                  std::size_t width)
{
    SwapRedAndBlue(bgr, rgb, width);
}

void SwapRedAndBlueBaseline(const unsigned char* bgr, unsigned char* rgb, std::size_t width)
{
    SwapRedAndBlue(bgr, rgb, width);
}

// The best instruction set the machine has, chosen once at run time: GCC's
// target_clones would do it for us, but only for ELF (not for Windows), and
// its resolver runs before the sanitizers are ready.
RowConverter PickRowConverter()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return SwapRedAndBlueAvx2;
    if (__builtin_cpu_supports("ssse3"))
        return SwapRedAndBlueSsse3;
    return SwapRedAndBlueBaseline;
}

// Converts and writes the rows on a thread of its own as the decoder
// finishes them, so that the output costs next to nothing beyond decoding.
class PpmWriter {
public:
    PpmWriter(std::string path, const Bitmap& picture) : path_(std::move(path)), picture_(picture)
    {
    }
    ~PpmWriter()
    {
        if (thread_.joinable())
            End(false);
    }

    // Without a thread (a thread limit, no memory for its stack) the rows are
    // written once decoding has ended: slower, the same output.
    void Start()
    {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::exception&) {
        }
    }

    // On the decoding thread, after each decoded row.
    void RowsDone(int rows) noexcept
    {
        if (!thread_.joinable())
            return;
        ready_.store(rows, std::memory_order_release);
        if (rows % 64 == 0) // a wake-up per row would cost the decoder more than it saves
            WakeWriter();
    }

    // Decoding has ended; waits for the writer. An error message, or empty.
    std::string End(bool decoded)
    {
        decoded_ = decoded;
        ready_.store(kDecodingEnded, std::memory_order_release);
        if (thread_.joinable()) {
            WakeWriter();
            thread_.join();
        } else {
            Run();
        }
        if (out_ && std::fclose(out_) != 0 && error_.empty())
            error_ = path_ + ": " + std::strerror(errno);
        out_ = nullptr;
        if ((!decoded || !error_.empty()) && createdFile_)
            RemoveOutputFile(path_);
        return error_;
    }

private:
    static constexpr int kDecodingEnded = -1;

    // The writer looks at ready_ under the lock before it sleeps, so that a
    // wake-up after a store is never lost. Not std::atomic's wait: the
    // libstdc++ of MinGW's GCC 12 can miss its notify there and sleep for
    // ever (1 run in 40 of a one-pixel file under Wine).
    void WakeWriter() noexcept
    {
        {
            const std::lock_guard<std::mutex> lock(wake_);
        }
        woken_.notify_one();
    }

    void Run()
    {
        int written = 0;
        for (;;) {
            int rows = ready_.load(std::memory_order_acquire);
            if (rows == kDecodingEnded) {
                if (!decoded_)
                    return;
                rows = picture_.Height();
            } else if (rows == written) {
                std::unique_lock<std::mutex> lock(wake_);
                woken_.wait(lock, [&] { return ready_.load(std::memory_order_acquire) != rows; });
                continue;
            }
            if (!WriteRows(written, rows))
                return;
            written = rows;
            if (ready_.load(std::memory_order_acquire) == kDecodingEnded &&
                written == picture_.Height())
                return;
        }
    }

    bool WriteRows(int from, int to)
    {
        if (!out_ && !Open())
            return false;
        for (int y = from; y < to; ++y) {
            convert_(picture_.ScanLine(y), row_.data(), std::size_t(picture_.Width()));
            if (std::fwrite(row_.data(), 1, rowBytes_, out_) != rowBytes_)
                return Fail();
        }
        return true;
    }

    // Opened only once the picture's size is known, so that a file that
    // cannot be read leaves no output behind.
    bool Open()
    {
        out_ = CreateOutputFile(path_, createdFile_);
        if (!out_)
            return Fail();
        rowBytes_ = std::size_t(picture_.Width()) * 3;
        row_.resize(rowBytes_ + sizeof(Bytes16));
        return std::fprintf(out_, "P6\n%d %d\n255\n", picture_.Width(), picture_.Height()) > 0 ||
               Fail();
    }

    bool Fail()
    {
        error_ = path_ + ": " + std::strerror(errno);
        return false;
    }

    const std::string path_;
    const Bitmap& picture_;
    const RowConverter convert_ = PickRowConverter();
    std::atomic<int> ready_{0};
    std::mutex wake_;
    std::condition_variable woken_;
    bool decoded_ = false; // published by the release store of kDecodingEnded
    std::thread thread_;
    std::FILE* out_ = nullptr;
    bool createdFile_ = false;
    std::size_t rowBytes_ = 0;
    std::vector<unsigned char> row_;
    std::string error_;
};

// Loads the picture as the program does; the error text, empty for none.
std::string Load(const std::string& fileName, Bitmap& picture, const RowsDone& rowsDone)
{
    try {
        if (ReadPictureFile(fileName, picture, rowsDone) == PictureKind::Unsupported)
            return kUnsupportedPictureText;
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

int Finish(const std::string& error)
{
    if (error.empty())
        return 0;
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = CommandArguments(argc, argv);
    if (arguments.size() != 1 && arguments.size() != 2) {
        std::fprintf(stderr, "usage: vireska-decode IN [OUT.ppm]\n");
        return 2;
    }
    Bitmap picture(PixelFormat::Bgr24);
    if (arguments.size() == 1) // the load alone, no writer thread beside it
        return Finish(Load(arguments[0], picture, {}));
    PpmWriter writer(arguments[1], picture);
    writer.Start();
    std::string error = Load(arguments[0], picture, [&](int rows) { writer.RowsDone(rows); });
    const std::string writeError = writer.End(error.empty());
    if (error.empty())
        error = writeError;
    return Finish(error);
}
