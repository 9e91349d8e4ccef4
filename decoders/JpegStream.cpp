#include "JpegStream.h"

#include "JpegMarkers.h"
#include "StopFlag.h"

#include <algorithm>

namespace vireska {

namespace {

constexpr std::size_t kStep = std::size_t(64) << 10;

} // namespace

JpegStream::JpegStream(const JpegBytes& bytes, std::uint64_t from, const std::atomic<bool>* stop)
    : bytes_(bytes), stop_(stop), offset_(from)
{
    if (bytes_.fd >= 0)
        buffer_.resize(kStep);
}

void JpegStream::Fill()
{
    if (StopRequested(stop_))
        throw Stopped{};
    std::size_t n = 0;
    if (bytes_.fd < 0) {
        n = std::size_t(std::min<std::uint64_t>(
            kStep, bytes_.size - std::min<std::uint64_t>(offset_, bytes_.size)));
        data_ = bytes_.data + offset_;
    } else {
        n = bytes_.Read(offset_, buffer_.data(), buffer_.size());
        data_ = buffer_.data();
    }
    if (n == 0)
        throw EndOfData{}; // a read error ends the data as the end of the file does
    offset_ += n;
    at_ = 0;
    end_ = n;
}

void JpegStream::Skip(std::uint64_t n)
{
    const std::uint64_t inHand = end_ - at_;
    if (n <= inHand) {
        at_ += std::size_t(n);
        return;
    }
    // Past what is in hand: the next step starts where the skip ends.
    offset_ += n - inHand;
    at_ = end_ = 0;
}

unsigned JpegStream::NextMarker()
{
    if (Next() != jpeg::kMarkerByte)
        return 0;
    return AfterFill(); // 0 for a stuffed 0xff: no marker either
}

long JpegStream::SegmentLength()
{
    const unsigned n = U16();
    return n < 2 ? -1 : long(n - 2);
}

} // namespace vireska
