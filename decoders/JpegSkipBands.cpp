#include "decoders/JpegSkipBands.h"

#include "decoders/JpegSource.h"
#include "decoders/StopFlag.h"
#include "picture/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <memory>
#include <vector>

namespace vireska {

namespace {

std::atomic<std::uint64_t> skipBandDecodes{0};

// What skipping a row of the picture costs against decoding it, from what
// the headers tell: the bits its entropy-coded data takes a pixel and the
// blocks a pixel of its sampling.
double SkipCost(const jpeg_decompress_struct& header, std::uint64_t entropyBytes)
{
    // libjpeg-turbo 2.1's SIMD build on x86-64 skips at about 1.03 ns a
    // coded bit and 12.7 ns a block, and decodes at 1.22 ns a bit, 50.1 ns a
    // block and 0.51 ns a pixel (fitted over 27 baseline photos of 1.3 to 20
    // megapixels, 0.2 to 7.2 bits a pixel, 4:2:0, 4:2:2 and 4:4:4, each within
    // 0.04 of its measured ratio); only the ratio counts here.
    constexpr double kSkipBit = 1.03, kSkipBlock = 12.7;
    constexpr double kDecodeBit = 1.22, kDecodeBlock = 50.1, kDecodePixel = 0.51;
    double blocks = 1.0 / 64; // a pixel
    if (header.num_components > 1) {
        int units = 0;
        for (int c = 0; c < header.num_components; ++c)
            units += header.comp_info[c].h_samp_factor * header.comp_info[c].v_samp_factor;
        blocks = double(units) / (header.max_h_samp_factor * header.max_v_samp_factor * 64);
    }
    const double bits =
        8.0 * double(entropyBytes) / (double(header.image_width) * double(header.image_height));
    const double skip = kSkipBit * bits + kSkipBlock * blocks;
    const double decode = kDecodeBit * bits + kDecodeBlock * blocks + kDecodePixel;
    return std::clamp(skip / decode, 0.1, 0.9);
}

// Where each band starts, in MCU rows, for at most `bands` bands of `rows`
// MCU rows when a skipped row costs `skipCost` of a decoded one: the first
// at 0, each start after the one before and before the end.
std::vector<int> SkipBandStarts(int rows, int bands, double skipCost)
{
    // Band k, from s(k) to s(k+1), skips s(k) rows and decodes the rest: it
    // takes s(k) * r + s(k+1) - s(k) rows' decoding. All take the same, the
    // first's s(1), where s(k) = rows * (1 - (1 - r)^k) / (1 - (1 - r)^n).
    std::vector<int> starts{0};
    const double kept = 1 - skipCost;
    const double all = 1 - std::pow(kept, bands);
    for (int k = 1; k < bands; ++k) {
        const int start = int(std::lround(rows * (1 - std::pow(kept, k)) / all));
        if (start > starts.back() && start < rows)
            starts.push_back(start);
    }
    return starts;
}

// A band's work: its rows, its own source of the whole stream, a row for
// what it does not keep, and how it went.
struct SkipBandJob {
    SkipBandJob(const ByteSource& bytes, const BandRows& bandRows, const BandSettings& settings)
        : rows(bandRows), source(bytes, settings.stop), row(ScratchRowSize(settings.header))
    {
    }

    BandRows rows;
    JpegSource source;
    std::vector<JSAMPLE> row; // CMYK before conversion
    bool done = false;
};

// Sets the promise however the planning ends, so that no helper waits on it
// for ever.
struct Release {
    std::promise<void>& planned;
    ~Release() { planned.set_value(); }
};

// One file decoded in skip bands: helpers started first, waiting; the bands
// planned for as many as started; then the first band here.
class SkipBandDecoding {
public:
    SkipBandDecoding(const ByteSource& bytes, std::uint64_t dataStart, int mcuRows, Bitmap& out,
                     const BandSettings& settings)
        : bytes_(bytes), dataStart_(dataStart), mcuRows_(mcuRows), out_(out), settings_(settings)
    {
    }

    FastPathOutcome Run(int bands, const RowsDone& rowsDone, int& rowsTold)
    {
        std::promise<void> planned;
        const std::shared_future<void> ready = planned.get_future().share();
        {
            Helpers helpers;
            {
                const Release release{planned};
                helpers.threads.reserve(std::size_t(bands - 1));
                for (int k = 1; k < bands; ++k) {
                    try {
                        helpers.threads.emplace_back([this, k, ready] {
                            ready.wait();
                            if (std::size_t(k) < jobs_.size())
                                Decode(*jobs_[std::size_t(k)], nullptr);
                        });
                    } catch (const std::exception&) { // fewer helpers, fewer bands
                        break;
                    }
                }
                if (helpers.threads.empty())
                    return LeftToLibjpeg(Fallback::NoHelperThread);
                Plan(int(helpers.threads.size()) + 1);
                if (jobs_.size() < 2) // the bands' rows rounded to the first
                    return LeftToLibjpeg(Fallback::TooFewMcuRows);
            }
            const RowsDone telling = TellingRows(rowsDone, rowsTold);
            Decode(*jobs_[0], rowsDone ? &telling : nullptr);
        }
        if (StopRequested(settings_.stop))
            return FastPathStopped();
        if (!std::all_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->done; }))
            return LeftToLibjpeg(Fallback::TroubleInABand);
        skipBandDecodes.fetch_add(1, std::memory_order_relaxed);
        return FastPathDone();
    }

private:
    // The bands for `count` threads; the last reads what follows the scan.
    void Plan(int count)
    {
        const std::vector<int> starts =
            SkipBandStarts(mcuRows_, count, SkipCost(settings_.header, bytes_.Size() - dataStart_));
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const bool last = k + 1 == starts.size();
            const int first = starts[k] * settings_.rowsPerMcuRow;
            const int end = last ? out_.Height() : starts[k + 1] * settings_.rowsPerMcuRow;
            jobs_.push_back(std::make_unique<SkipBandJob>(
                bytes_, BandRows{0, first, first, end, last}, settings_));
        }
    }

    void Decode(SkipBandJob& job, const RowsDone* rowsDone)
    {
        job.done = DecodeBand(job.source.Source(), job.rows, out_, job.row, settings_, rowsDone);
    }

    const ByteSource& bytes_;
    const std::uint64_t dataStart_;
    const int mcuRows_;
    Bitmap& out_;
    const BandSettings& settings_;
    std::vector<std::unique_ptr<SkipBandJob>> jobs_;
};

} // namespace

std::uint64_t JpegSkipBandDecodes()
{
    return skipBandDecodes.load(std::memory_order_relaxed);
}

FastPathOutcome DecodeInSkipBands(const ByteSource& bytes, std::uint64_t dataStart, int mcuRows,
                                  int bands, Bitmap& out, const BandSettings& settings,
                                  const RowsDone& rowsDone, int& rowsTold)
{
    const jpeg_decompress_struct& header = settings.header;
    if (header.output_width != header.image_width || header.output_height != header.image_height)
        return LeftToLibjpeg(Fallback::ScaledPreviewWithoutMarkers);
    if (bands < 2)
        return LeftToLibjpeg(Fallback::OneCore);
    // Fewer rows are decoded sooner than a helper starts.
    constexpr int kFewestRows = 3;
    if (mcuRows < kFewestRows)
        return LeftToLibjpeg(Fallback::TooFewMcuRows);
    SkipBandDecoding decoding(bytes, dataStart, mcuRows, out, settings);
    return decoding.Run(std::min(bands, mcuRows), rowsDone, rowsTold);
}

} // namespace vireska
