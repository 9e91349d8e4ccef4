#include "decoders/JpegStream.h"

#include "decoders/JpegMarkers.h"
#include "decoders/StopFlag.h"

namespace vireska {

JpegStream::JpegStream(const ByteSource& bytes, std::uint64_t from, const std::atomic<bool>* stop)
    : bytes_(bytes), stop_(stop), offset_(from)
{
}

void JpegStream::Fill()
{
    if (StopRequested(stop_))
        throw Stopped{};
    const std::span<const unsigned char> step = bytes_.Step(offset_, kParseStep, buffer_);
    if (step.empty())
        throw EndOfData{}; // a read error ends the data as the end of the file does
    data_ = step.data();
    offset_ += step.size();
    at_ = 0;
    end_ = step.size();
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
