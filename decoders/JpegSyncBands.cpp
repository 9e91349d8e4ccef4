#include "decoders/JpegSyncBands.h"

#include "decoders/JpegBandStream.h"
#include "decoders/JpegSource.h"
#include "decoders/JpegSyncShares.h"
#include "decoders/JpegSyncStream.h"
#include "decoders/StopFlag.h"
#include "picture/Bitmap.h"
#include "picture/Cores.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vireska {

namespace {

std::atomic<std::uint64_t> syncBandDecodes{0};

// Shares and bands a thread: more pieces than threads, so that whichever
// thread is free takes the next, however the machine shares its cores.
constexpr int kSharesAThread = 2, kBandsAThread = 4;
// Less data than this a helper is not worth starting for, unless asked.
constexpr std::uint64_t kBytesAHelper = std::uint64_t(64) << 10;

// Whether a band needs an MCU row of context above and below: where a
// component is sampled less than another vertically, its upsampling reads
// the neighbouring rows.
bool NeedsContext(const JpegFrame& frame)
{
    return frame.components.size() > 1 &&
           std::any_of(frame.components.begin(), frame.components.end(),
                       [&](const JpegFrame::Component& c) { return c.v != frame.maxV; });
}

class SyncBandDecoding {
public:
    SyncBandDecoding(const ByteSource& bytes, std::uint64_t dataStart, const JpegFrame& frame,
                     const ScanCoding& scan, int context, std::vector<int> starts, Bitmap& out,
                     const BandSettings& settings, bool leaveToHelpers)
        : bytes_(bytes), dataStart_(dataStart), frame_(frame), g_(frame.ScanOfAll()), scan_(scan),
          context_(context), starts_(std::move(starts)), out_(out),
          settings_(settings), helperSettings_{settings.header, settings.rowsPerMcuRow,
                                               settings.cmyk, &cancelled_},
          leaveToHelpers_(leaveToHelpers), chain_(bytes, scan), nextBottom_(int(starts_.size()))
    {
    }

    FastPathOutcome Run(int helpers, const RowsDone& rowsDone, int& rowsTold)
    {
        shares_ = CutShares(bytes_, dataStart_, bytes_.Size(), kSharesAThread * helpers);
        readings_.resize(shares_.size());
        const RowsDone telling = TellingRows(rowsDone, rowsTold);
        JpegSource source(bytes_, settings_.stop);
        std::vector<JSAMPLE> scratch(ScratchRowSize(settings_.header));
        const std::function<int(int)> extend = [this](int keptEnd) { return Extend(keptEnd); };
        bool clean = false;
        {
            Helpers threads;
            threads.threads.reserve(std::size_t(helpers));
            for (int k = 0; k < helpers; ++k) {
                try {
                    threads.threads.emplace_back([this] { Help(); });
                } catch (const std::exception&) { // fewer helpers: more for this thread
                    break;
                }
            }
            if (threads.threads.empty())
                return LeftToLibjpeg(Fallback::NoHelperThread);
            // This thread's band is the file's own decode from its start.
            const BandRows rows{0, 0, 0, EndRow(0), true, &extend};
            clean = DecodeBand(source.Source(), rows, out_, scratch, settings_,
                               rowsDone ? &telling : nullptr);
            Cancel();
        }
        if (StopRequested(settings_.stop))
            return FastPathStopped();
        if (!clean)
            return LeftToLibjpeg(Fallback::TroubleInABand);
        // Done either way; where no helper's band is in the picture, it is
        // the serial decode's, for the reason given.
        if (helperFailed_)
            return Serially(Fallback::TroubleInABand);
        if (helperBands_ == 0)
            return Serially(chainFailure_ != Fallback::None ? chainFailure_
                                                            : Fallback::NoBandLeftForHelpers);
        syncBandDecodes.fetch_add(1, std::memory_order_relaxed);
        return FastPathDone();
    }

private:
    enum class Chain { Pending, Linked, Failed };

    // The picture decoded by this thread alone, for `reason`, counted.
    static FastPathOutcome Serially(Fallback reason)
    {
        LeftToLibjpeg(reason);
        return {FastPathResult::Done, reason};
    }

    int Bands() const { return int(starts_.size()); }
    // The output row band `band` ends at.
    int EndRow(int band) const
    {
        return band + 1 < Bands() ? starts_[std::size_t(band) + 1] * settings_.rowsPerMcuRow
                                  : out_.Height();
    }

    // The calling thread, its rows kept up to `keptEnd`: the next band, if
    // no helper has it; else, once the helpers' bands are done, the end, or
    // where one failed, the rest of the picture.
    int Extend(int keptEnd)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (leaveToHelpers_)
            changed_.wait(lock, [this] { return chain_state_ != Chain::Pending; });
        if ((!leaveToHelpers_ || chain_state_ != Chain::Linked) && nextTop_ < nextBottom_)
            return EndRow(nextTop_++);
        // The helpers that took the rest are running: they took it.
        changed_.wait(
            lock, [this] { return running_ == 0 && (nextTop_ == nextBottom_ || helperFailed_); });
        if (!helperFailed_)
            return keptEnd;
        nextBottom_ = nextTop_ = Bands();
        return out_.Height();
    }

    void Cancel()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        changed_.notify_all();
    }

    void Help() noexcept
    {
        for (;;) {
            const std::size_t k = nextShare_.fetch_add(1);
            if (k >= shares_.size())
                break;
            try {
                readings_[k] = ReadShare(bytes_, scan_, shares_[k], cancelled_);
            } catch (const std::exception&) { // no memory: the share stays not done
            }
            if (sharesRead_.fetch_add(1) + 1 == shares_.size())
                Link();
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return chain_state_ != Chain::Pending || cancelled_; });
            if (chain_state_ != Chain::Linked)
                return;
        }
        for (;;) {
            int band = 0;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (cancelled_ || nextBottom_ - 1 < nextTop_)
                    return;
                band = --nextBottom_;
                ++running_;
            }
            bool done = false;
            try {
                done = DecodeHelperBand(band);
            } catch (const std::exception&) { // no memory for the band's buffers
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                --running_;
                if (done)
                    ++helperBands_;
                else
                    helperFailed_ = true;
            }
            changed_.notify_all();
            if (!done)
                return;
        }
    }

    void Link()
    {
        Chain state = Chain::Failed;
        if (std::all_of(readings_.begin(), readings_.end(), [](const auto& r) { return r.done; })) {
            try {
                const Fallback reason = chain_.Link(readings_);
                if (reason == Fallback::None)
                    state = Chain::Linked;
                else
                    chainFailure_ = reason;
            } catch (const std::exception&) {
                chainFailure_ = Fallback::NoMemoryForBands;
            }
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            chain_state_ = state;
        }
        changed_.notify_all();
    }

    // A helper's band: its stream from the chain's point at its first MCU
    // row (or the context row above it), decoded by libjpeg.
    bool DecodeHelperBand(int band)
    {
        const int first = starts_[std::size_t(band)];
        const int end = band + 1 == Bands() ? g_.high : starts_[std::size_t(band) + 1];
        int streamRow = first - context_;
        std::unique_ptr<SyncBandData> data;
        if (const std::optional<McuPoint> p = chain_.At(std::int64_t(streamRow) * g_.wide))
            data = SyncBandData::Make(bytes_, scan_, *p, 0);
        // A table without the code for the true DC value: the row above
        // takes the predictors in steps, its own pixels not kept.
        if (!data && streamRow > 0) {
            --streamRow;
            if (const std::optional<McuPoint> p = chain_.At(std::int64_t(streamRow) * g_.wide))
                data = SyncBandData::Make(bytes_, scan_, *p, g_.wide);
        }
        if (!data)
            return false;
        const int endRow = std::min(g_.high, end + context_);
        const unsigned height =
            unsigned(std::min(frame_.height, endRow * g_.height) - streamRow * g_.height);
        BandStream stream(bytes_, frame_.heightAt, dataStart_, height, *data);
        std::vector<JSAMPLE> scratch(ScratchRowSize(settings_.header));
        const int rows = settings_.rowsPerMcuRow;
        // The last band reads no further than its last MCU: the chain found
        // the end of picture right after the data, where the serial decode
        // can meet nothing but a warning about bytes the blocks left.
        const BandRows bandRows{streamRow * rows, streamRow * rows, first * rows, EndRow(band)};
        return DecodeBand(stream.Source(), bandRows, out_, scratch, helperSettings_, nullptr) &&
               !stream.Overran();
    }

    const ByteSource& bytes_;
    const std::uint64_t dataStart_;
    const JpegFrame& frame_;
    const JpegFrame::Mcus g_;
    const ScanCoding& scan_;
    const int context_;
    const std::vector<int> starts_; // each band's first MCU row
    Bitmap& out_;
    const BandSettings& settings_;
    std::atomic<bool> cancelled_{false};
    const BandSettings helperSettings_; // stopped once cancelled
    const bool leaveToHelpers_;
    std::vector<ShareRange> shares_;
    std::vector<ShareReading> readings_;
    std::atomic<std::size_t> nextShare_{0}, sharesRead_{0};
    SyncChain chain_;

    std::mutex mutex_;
    std::condition_variable changed_;
    Chain chain_state_ = Chain::Pending;
    Fallback chainFailure_ = Fallback::None; // why it failed, read once the helpers are joined
    int nextTop_ = 1;                        // bands before it are the calling thread's
    int nextBottom_ = 0;                     // bands from it on are the helpers'
    int running_ = 0;                        // helpers' bands being decoded
    int helperBands_ = 0;
    bool helperFailed_ = false;
};

} // namespace

std::uint64_t JpegSyncBandDecodes()
{
    return syncBandDecodes.load(std::memory_order_relaxed);
}

FastPathOutcome DecodeInSyncBands(const ByteSource& bytes, std::uint64_t dataStart,
                                  const JpegFrame& frame, SyncThreads asked, Bitmap& out,
                                  const BandSettings& settings, const RowsDone& rowsDone,
                                  int& rowsTold)
{
    const int threads = asked.count > 0 ? asked.count : AvailableCores();
    if (threads < 2)
        return LeftToLibjpeg(Fallback::OneCore);
    const JpegFrame::Mcus g = frame.ScanOfAll();
    const int context = NeedsContext(frame) ? 1 : 0;
    // A band at least a few rows high beside its context rows.
    const int bands = std::min(kBandsAThread * threads, g.high / (2 + 2 * context));
    if (bands < 2)
        return LeftToLibjpeg(Fallback::TooFewMcuRows);
    int helpers = threads - 1;
    if (asked.count == 0)
        helpers = int(std::min<std::uint64_t>(std::uint64_t(helpers),
                                              (bytes.Size() - dataStart) / kBytesAHelper));
    if (helpers < 1)
        return LeftToLibjpeg(Fallback::TooLittleData);
    const std::optional<ScanCoding> scan = ScanCodingOf(settings.header, g.wide, g.high);
    if (!scan)
        return LeftToLibjpeg(Fallback::TableMissing);
    std::vector<int> starts;
    for (int b = 0; b < bands; ++b)
        starts.push_back(int(std::int64_t(b) * g.high / bands));
    SyncBandDecoding decoding(bytes, dataStart, frame, *scan, context, std::move(starts), out,
                              settings, asked.leaveToHelpers);
    return decoding.Run(helpers, rowsDone, rowsTold);
}

} // namespace vireska
