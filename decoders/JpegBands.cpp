#include "decoders/JpegBands.h"

#include "decoders/JpegBandStream.h"
#include "decoders/JpegFrame.h"
#include "decoders/JpegMarkerFinder.h"
#include "decoders/JpegMarkers.h"
#include "decoders/JpegSyncBands.h"
#include "decoders/StopFlag.h"
#include "picture/Bitmap.h"
#include "picture/Cores.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace vireska {

namespace {

// Where a scan's restart markers lie, as far as the bands need them.
struct ScanLayout {
    std::vector<std::uint64_t> starts; // the code byte of each marker a band starts after
    std::uint64_t end = 0;             // the first 0xff of the end of the picture
};

// Reads the entropy-coded data from `from` on, at most `limit` bytes, and
// at most `lastLimit` after the last marker (an interval's data, where a
// file without its end marker may go on for gigabytes): true where it holds
// exactly `expected` restart markers in sequence and then the end of the
// picture. Keeps where the markers numbered in `wanted`
// (ascending) lie, and no others: a file with a marker at every MCU has
// millions.
bool FindRestartMarkers(const ByteSource& bytes, std::uint64_t from, std::size_t expected,
                        std::uint64_t limit, std::uint64_t lastLimit,
                        const std::vector<std::size_t>& wanted, ScanLayout& layout)
{
    std::vector<unsigned char> buffer(kFileStep);
    MarkerFinder finder;
    std::size_t found = 0;
    std::uint64_t lastAt = from; // where the last marker found lies
    bool ended = false;
    for (std::uint64_t at = from;
         at - from < limit && (found < expected || at - lastAt < lastLimit) && !ended;) {
        const std::size_t n = bytes.Read(at, buffer.data(), buffer.size());
        if (n == 0)
            return false; // the file ends inside the scan
        const bool inSequence =
            finder.Feed(buffer.data(), n, at, [&](unsigned char& code, std::uint64_t ffBegin) {
                if (code == jpeg::kEoi && found == expected) {
                    layout.end = ffBegin;
                    ended = true;
                    return false;
                }
                if (code != jpeg::kRst0 + (found & 7) || found == expected)
                    return false;
                lastAt = at + std::uint64_t(&code - buffer.data());
                if (layout.starts.size() < wanted.size() && wanted[layout.starts.size()] == found)
                    layout.starts.push_back(lastAt);
                ++found;
                return true;
            });
        if (!inSequence && !ended)
            return false;
        at += n;
    }
    return ended && layout.starts.size() == wanted.size();
}

// One band, in MCU rows: its data starts at startRow, a restart boundary; it
// keeps the rows from FirstRow() to keptEnd and reads up to endRow.
struct Band {
    int startRow = 0, keptEnd = 0, endRow = 0;
    // Every band but the first throws its first row away.
    int FirstRow() const { return startRow == 0 ? 0 : startRow + 1; }
};

// Bands of about equal height whose starts fall at restart boundaries one
// row above their first rows; fewer than asked where the markers allow no
// more, one where they allow none.
std::vector<Band> PlanBands(const JpegFrame::Mcus& g, unsigned restartInterval, int count)
{
    const auto isBoundary = [&](int row) {
        return std::int64_t(row) * g.wide % std::int64_t(restartInterval) == 0;
    };
    std::vector<Band> bands(1);
    for (int k = 1; k < count; ++k) {
        const int wanted = int(std::int64_t(k) * g.high / count) - 1;
        int best = -1;
        for (int row = bands.back().startRow + 1; row + 1 < g.high; ++row)
            if (isBoundary(row) && (best < 0 || std::abs(row - wanted) < std::abs(best - wanted)))
                best = row;
            else if (best >= 0 && row > wanted)
                break;
        if (best < 0)
            break;
        bands.push_back({best, 0, 0});
    }
    for (std::size_t k = 0; k < bands.size(); ++k) {
        const bool last = k + 1 == bands.size();
        bands[k].keptEnd = last ? g.high : bands[k + 1].FirstRow();
        bands[k].endRow = std::min(g.high, bands[k].keptEnd + 1);
    }
    return bands;
}

// A band's work: its rows, the stream its decompressor reads, a row for
// what it does not keep, and how it went.
struct BandJob {
    Band band;
    BandStream stream;
    std::vector<JSAMPLE> row; // rows not kept, and CMYK before conversion
    bool done = false;
    // The first band's rows are the whole file's as they come (its stream is
    // the file's own up to where its frame ends), and it runs on the calling
    // thread: it tells of them there.
    const RowsDone* rowsDone = nullptr;
};

// Decodes one band into its rows of `out`; job.done when nothing was unusual.
void DecodeJob(BandJob& job, Bitmap& out, const BandSettings& o)
{
    const int top = job.band.startRow * o.rowsPerMcuRow;
    const BandRows rows{top, top, job.band.FirstRow() * o.rowsPerMcuRow,
                        job.band.keptEnd * o.rowsPerMcuRow, false};
    job.done = DecodeBand(job.stream.Source(), rows, out, job.row, o, job.rowsDone) &&
               !job.stream.Overran();
}

// The rest of the bands once the markers are known, each on a helper
// thread of its own, or here where none can be had.
void DecodeOtherBands(const std::vector<std::unique_ptr<BandJob>>& jobs, Bitmap& out,
                      const BandSettings& o)
{
    std::vector<BandJob*> here{jobs[1].get()};
    here.reserve(jobs.size());
    Helpers helpers;
    helpers.threads.reserve(jobs.size());
    for (std::size_t k = 2; k < jobs.size(); ++k) {
        BandJob* job = jobs[k].get();
        try {
            helpers.threads.emplace_back([job, &out, &o] { DecodeJob(*job, out, o); });
        } catch (const std::exception&) {
            here.push_back(job);
        }
    }
    for (BandJob* job : here)
        DecodeJob(*job, out, o);
}

// Where the helper looks for the markers: how many the scan holds, how far
// it may read for them (more data than any coding of the blocks takes is
// not a picture's)
// and which ones the later bands start after.
struct MarkerSearch {
    std::size_t markers = 0;
    std::uint64_t limit = 0, lastLimit = 0;
    std::vector<std::size_t> starts;
};

MarkerSearch SearchFor(const JpegFrame::Mcus& g, unsigned interval, const std::vector<Band>& bands)
{
    MarkerSearch search;
    const std::int64_t mcus = std::int64_t(g.wide) * g.high;
    search.markers = std::size_t((mcus - 1) / interval);
    search.limit =
        std::uint64_t(mcus * g.blocks) * jpeg::kMaxBlockBytes + 16 * search.markers + 4096;
    search.lastLimit =
        std::uint64_t(std::int64_t(interval) * g.blocks) * jpeg::kMaxBlockBytes + 4096;
    // Each band starts after the marker before its first MCU.
    for (std::size_t k = 1; k < bands.size(); ++k)
        search.starts.push_back(std::size_t(std::int64_t(bands[k].startRow) * g.wide / interval) -
                                1);
    return search;
}

// One file decoded in bands: the first on the calling thread at once, a
// helper meanwhile finding the markers and decoding the others.
class BandDecoding {
public:
    BandDecoding(const ByteSource& bytes, std::uint64_t dataStart, const JpegFrame& frame,
                 std::vector<Band> bands, Bitmap& out, const BandSettings& settings)
        : bytes_(bytes), dataStart_(dataStart), frame_(frame), g_(frame.ScanOfAll()),
          bands_(std::move(bands)), out_(out), settings_(settings)
    {
    }

    FastPathOutcome Run(const RowsDone& rowsDone, int& rowsTold)
    {
        // The first band reads the file's own data, markers and all, and
        // stops where its frame ends: it needs nothing of the markers'
        // places and starts at once, while a helper finds them for the others.
        jobs_.push_back(Job(bands_[0], {dataStart_, BandStream::kToTheEnd}, false));
        const RowsDone telling = TellingRows(rowsDone, rowsTold);
        if (rowsDone)
            jobs_[0]->rowsDone = &telling;
        jobs_.resize(bands_.size());
        {
            Helpers helpers;
            try {
                helpers.threads.emplace_back([this] { FindAndDecodeTheRest(); });
            } catch (const std::exception&) { // no thread to be had: one band after the other
            }
            DecodeJob(*jobs_[0], out_, settings_);
            if (helpers.threads.empty())
                FindAndDecodeTheRest();
        }
        if (StopRequested(settings_.stop))
            return FastPathStopped();
        if (!found_)
            return LeftToLibjpeg(Fallback::MarkersMissing);
        if (!std::all_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->done; }))
            return LeftToLibjpeg(Fallback::TroubleInABand);
        return FastPathDone();
    }

private:
    std::unique_ptr<BandJob> Job(const Band& band, BandStream::Range data, bool renumber) const
    {
        const unsigned height =
            unsigned(std::min(frame_.height, band.endRow * g_.height) - band.startRow * g_.height);
        return std::unique_ptr<BandJob>(
            new BandJob{band,
                        {bytes_, frame_.heightAt, dataStart_, height, data, renumber},
                        std::vector<JSAMPLE>(ScratchRowSize(settings_.header)),
                        false});
    }

    void FindAndDecodeTheRest() noexcept
    {
        try {
            const MarkerSearch search = SearchFor(g_, settings_.header.restart_interval, bands_);
            ScanLayout layout;
            if (!FindRestartMarkers(bytes_, dataStart_, search.markers, search.limit,
                                    search.lastLimit, search.starts, layout))
                return;
            for (std::size_t k = 1; k < bands_.size(); ++k)
                jobs_[k] = Job(bands_[k], {layout.starts[k - 1] + 1, layout.end}, true);
            found_ = true;
            DecodeOtherBands(jobs_, out_, settings_);
        } catch (const std::exception&) {
            // No memory for the bands' buffers: the bands not decoded leave
            // the file to the decode from the start.
        }
    }

    const ByteSource& bytes_;
    const std::uint64_t dataStart_;
    const JpegFrame& frame_;
    const JpegFrame::Mcus g_;
    const std::vector<Band> bands_;
    Bitmap& out_;
    const BandSettings& settings_;
    std::vector<std::unique_ptr<BandJob>> jobs_;
    bool found_ = false; // every marker in place, the bands' streams made
};

FastPathOutcome DecodeBands(const jpeg_decompress_struct& header, const ByteSource& bytes,
                            std::uint64_t dataStart, Bitmap& out, int bandCount,
                            bool leaveToHelpers, const std::atomic<bool>* stop,
                            const RowsDone& rowsDone, int& rowsTold)
{
    const std::optional<JpegFrame> frame = FindJpegFrame(bytes, dataStart);
    if (!frame || frame->heightAt + 2 > dataStart)
        return LeftToLibjpeg(Fallback::NoFrameHeader);
    const int count = bandCount > 0 ? bandCount : AvailableCores();
    // Output rows per MCU row: the MCU's block rows, each scaled.
    const BandSettings settings{header,
                                (header.num_components == 1 ? 1 : header.max_v_samp_factor) *
                                    header.min_DCT_scaled_size,
                                IsCmyk(header), stop};
    const JpegFrame::Mcus g = frame->ScanOfAll();
    if (header.restart_interval != 0) {
        // Two bands at markers cost one core nothing more than one.
        std::vector<Band> bands = PlanBands(g, header.restart_interval, std::max(2, count));
        if (bands.size() >= 2) {
            BandDecoding decoding(bytes, dataStart, *frame, std::move(bands), out, settings);
            return decoding.Run(rowsDone, rowsTold);
        }
        return LeftToLibjpeg(Fallback::MarkersNotForBands);
    }
    return DecodeInSyncBands(bytes, dataStart, *frame, {bandCount, leaveToHelpers}, out, settings,
                             rowsDone, rowsTold);
}

} // namespace

FastPathOutcome DecodeInBands(const jpeg_decompress_struct& header, const ByteSource& bytes,
                              std::uint64_t dataStart, Bitmap& out, int bands, bool leaveToHelpers,
                              const std::atomic<bool>* stop, const RowsDone& rowsDone,
                              int& rowsTold)
{
    rowsTold = 0;
    if (header.progressive_mode || header.arith_code)
        return LeftToLibjpeg(Fallback::ProgressiveOrArithmetic);
    if (header.data_precision != 8)
        return LeftToLibjpeg(Fallback::Not8Bit);
    if (header.comps_in_scan != header.num_components)
        return LeftToLibjpeg(Fallback::NotEveryComponentInTheFirstScan);
    try {
        return DecodeBands(header, bytes, dataStart, out, bands, leaveToHelpers, stop, rowsDone,
                           rowsTold);
    } catch (const std::exception&) {
        return LeftToLibjpeg(Fallback::NoMemoryForBands);
    }
}

} // namespace vireska
