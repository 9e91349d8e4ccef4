#include "decoders/JpegSyncShares.h"

#include "decoders/JpegMarkers.h"

#include <algorithm>
#include <memory>

namespace vireska {

namespace {

// DC sums libjpeg holds in an int, and stops at past it: beyond this bound
// the serial decode decides. Looked at every kPointEvery MCUs, over which no
// sum moves by more than 16 x 10 blocks x 32767, far less than the margin.
constexpr std::int64_t kDcBound = std::int64_t(1) << 30;

McuPoint PointOf(const DataBits& bits, std::int64_t mcu, std::uint64_t base,
                 const std::array<std::int64_t, kMaxScanComponents>& dc)
{
    const std::uint64_t taken = bits.Taken();
    return {mcu, base + taken, bits.FileByteOf(taken), int(taken % 8), dc};
}

bool InBounds(const std::array<std::int64_t, kMaxScanComponents>& dc)
{
    return std::all_of(dc.begin(), dc.end(), [](std::int64_t v) { return std::abs(v) < kDcBound; });
}

// Reads MCUs on from a point, as the true reading of the data goes.
class Reader {
public:
    Reader(const ByteSource& bytes, const McuPoint& from)
        : bits_(bytes, from.fileByte, from.bit), base_(from.bits - std::uint64_t(from.bit)),
          point_(from)
    {
    }

    // The next MCU; false where it met a code in no table or the data's end.
    bool Next(const ScanCoding& scan)
    {
        if (!SkipMcu(bits_, scan, point_.dc.data()) || bits_.PastEnd())
            return false;
        point_ = PointOf(bits_, point_.mcu + 1, base_, point_.dc);
        return InBounds(point_.dc);
    }
    const McuPoint& Point() const { return point_; }

private:
    DataBits bits_;
    std::uint64_t base_;
    McuPoint point_;
};

} // namespace

std::vector<ShareRange> CutShares(const ByteSource& bytes, std::uint64_t from, std::uint64_t to,
                                  int count)
{
    std::vector<ShareRange> shares;
    std::uint64_t start = from;
    for (int k = 1; k <= count && start < to; ++k) {
        std::uint64_t cut = k == count ? to : from + (to - from) * std::uint64_t(k) / count;
        // A share starts at a data byte: never after a 0xff, which is a
        // marker's, or stuffed.
        unsigned char before[64];
        while (cut < to) {
            const std::size_t n = bytes.Read(cut - 1, before, sizeof before);
            std::size_t i = 0;
            while (i < n && before[i] == jpeg::kMarkerByte)
                ++i;
            cut += i;
            if (i < n || n == 0)
                break;
        }
        cut = std::min(cut, to);
        if (cut > start)
            shares.push_back({start, cut});
        start = cut;
    }
    return shares;
}

ShareReading ReadShare(const ByteSource& bytes, const ScanCoding& scan, const ShareRange& range,
                       const std::atomic<bool>& cancel)
{
    ShareReading r;
    DataBits bits(bytes, range.from, 0);
    std::array<std::int64_t, kMaxScanComponents> dc{};
    std::optional<std::uint64_t> limit;
    for (std::int64_t mcu = 0;; ++mcu) {
        if (mcu % kPointEvery == 0) {
            r.points.push_back(PointOf(bits, mcu, 0, dc));
            for (int c = 0; c < scan.components; ++c) {
                r.low[std::size_t(c)] = std::min(r.low[std::size_t(c)], dc[std::size_t(c)]);
                r.high[std::size_t(c)] = std::max(r.high[std::size_t(c)], dc[std::size_t(c)]);
            }
            if (cancel.load(std::memory_order_relaxed))
                return r;
        }
        if (!limit)
            limit = bits.DataBytesBefore(range.to);
        if ((limit && bits.Taken() >= 8 * *limit) || bits.PastEnd()) {
            r.end = PointOf(bits, mcu, 0, dc);
            break;
        }
        if (!SkipMcu(bits, scan, dc.data()) && r.firstUnclean < 0)
            r.firstUnclean = mcu;
    }
    r.dataBytes = *limit;
    r.ended = bits.Ended();
    r.dataEnd = bits.End();
    r.done = true;
    return r;
}

Fallback SyncChain::Link(const std::vector<ShareReading>& shares)
{
    const std::int64_t total = scan_.mcusWide * scan_.mcusHigh;
    // The data's end: the first marker any share met.
    std::optional<DataEnd> end;
    for (const ShareReading& s : shares)
        if (s.ended && (!end || s.dataEnd.at < end->at))
            end = s.dataEnd;
    if (!end || end->code != jpeg::kEoi)
        return Fallback::NoEndOfPictureAfterTheData;
    std::vector<std::uint64_t> base(shares.size()); // each share's first data bit
    for (std::size_t k = 1; k < shares.size(); ++k)
        base[k] = base[k - 1] + 8 * shares[k - 1].dataBytes;

    points_.clear();
    // A share in step from its point `from` on: its points from there, in the
    // scan's count; then the scan goes on from its end.
    McuPoint state;
    const auto take = [&](std::size_t k, std::size_t from) {
        const ShareReading& s = shares[k];
        const McuPoint& at = s.points[from];
        std::array<std::int64_t, kMaxScanComponents> dcOffset{};
        for (int c = 0; c < kMaxScanComponents; ++c)
            dcOffset[std::size_t(c)] = state.dc[std::size_t(c)] - at.dc[std::size_t(c)];
        const std::int64_t mcuOffset = state.mcu - at.mcu;
        const auto toScan = [&](McuPoint p) {
            p.mcu += mcuOffset;
            p.bits += base[k];
            for (int c = 0; c < kMaxScanComponents; ++c)
                p.dc[std::size_t(c)] += dcOffset[std::size_t(c)];
            return p;
        };
        if (s.firstUnclean >= at.mcu && s.firstUnclean + mcuOffset < total)
            return Fallback::UncleanCodeInTheData;
        for (int c = 0; c < scan_.components; ++c)
            if (std::abs(s.low[std::size_t(c)] + dcOffset[std::size_t(c)]) >= kDcBound ||
                std::abs(s.high[std::size_t(c)] + dcOffset[std::size_t(c)]) >= kDcBound)
                return Fallback::DcBeyondCoefficients;
        for (std::size_t i = from; i < s.points.size(); ++i)
            if (points_.empty() || points_.back().mcu < s.points[i].mcu + mcuOffset)
                points_.push_back(toScan(s.points[i]));
        state = toScan(s.end);
        return Fallback::None;
    };
    if (shares.empty() || shares[0].points.empty())
        return Fallback::ShortData;
    if (const Fallback f = take(0, 0); f != Fallback::None)
        return f;
    std::unique_ptr<Reader> reader; // the true reading, where no share is in step yet
    std::size_t k = 1;
    while (state.mcu < total) {
        // The shares wholly behind, or past the data's end, have no part.
        while (k < shares.size() && (base[k] + shares[k].end.bits <= state.bits ||
                                     !shares[k].done || shares[k].points.empty()))
            ++k;
        if (k < shares.size()) {
            const std::vector<McuPoint>& points = shares[k].points;
            const std::uint64_t local = state.bits - std::min(state.bits, base[k]);
            const auto at = std::partition_point(points.begin(), points.end(),
                                                 [&](const McuPoint& p) { return p.bits < local; });
            if (at != points.end() && at->bits == local && state.bits >= base[k]) {
                if (const Fallback f = take(k, std::size_t(at - points.begin()));
                    f != Fallback::None)
                    return f;
                reader.reset();
                ++k;
                continue;
            }
        }
        if (!reader)
            reader = std::make_unique<Reader>(bytes_, state);
        if (!reader->Next(scan_))
            return Fallback::UncleanCodeInTheData;
        state = reader->Point();
        if (state.mcu % kPointEvery == 0)
            points_.push_back(state);
    }
    // The last MCU must end within the data, as the serial decode reads it.
    const std::optional<McuPoint> last = At(total);
    const bool within =
        last && (last->fileByte < end->at || (last->fileByte == end->at && last->bit == 0));
    return within ? Fallback::None : Fallback::ShortData;
}

std::optional<McuPoint> SyncChain::At(std::int64_t mcu) const
{
    const auto after = std::partition_point(points_.begin(), points_.end(),
                                            [mcu](const McuPoint& p) { return p.mcu <= mcu; });
    if (after == points_.begin())
        return std::nullopt;
    if ((after - 1)->mcu == mcu)
        return *(after - 1);
    Reader reader(bytes_, *(after - 1));
    while (reader.Point().mcu < mcu)
        if (!reader.Next(scan_))
            return std::nullopt;
    return reader.Point();
}

} // namespace vireska
