#include "decoders/JpegSource.h"

#include "decoders/JpegMarkers.h"
#include "decoders/StopFlag.h"

namespace vireska {

namespace {

constexpr unsigned char kEndOfPicture[2] = {jpeg::kMarkerByte, jpeg::kEoi};

// Whether the decoder has read every MCU row of its scan and looks for the
// next marker (before the first scan, the rows are not counted yet).
bool PastAScan(const jpeg_decompress_struct& cinfo)
{
    return cinfo.total_iMCU_rows > 0 && cinfo.input_iMCU_row >= cinfo.total_iMCU_rows;
}

// Whether the scan just read may be followed by others (libjpeg's own test,
// made at the first scan): a progressive file, or one scan a component.
bool MayHaveMoreScans(const jpeg_decompress_struct& cinfo)
{
    return cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
}

// The bytes after the last 0xff of a step, all of them where it has none.
std::size_t AfterLastMarkerByte(std::span<const unsigned char> step)
{
    std::size_t n = 0;
    for (auto byte = step.rbegin(); byte != step.rend() && *byte != jpeg::kMarkerByte; ++byte)
        ++n;
    return n;
}

} // namespace

JpegSource::JpegSource(const ByteSource& bytes, const std::atomic<bool>* stop)
    : bytes_(bytes), stop_(stop)
{
    // A file's buffer now, where running out of memory is the caller's
    // exception, not one thrown through libjpeg's frames.
    if (bytes_.StepsIntoBuffer())
        buffer_.resize(kFileStep);
    pub_.init_source = [](j_decompress_ptr) {};
    pub_.fill_input_buffer = Fill;
    pub_.skip_input_data = Skip;
    pub_.resync_to_restart = jpeg_resync_to_restart;
    pub_.term_source = [](j_decompress_ptr) {};
}

std::size_t JpegSource::Load()
{
    const std::span<const unsigned char> step = bytes_.Step(next_, kFileStep, buffer_);
    pub_.next_input_byte = step.data();
    return step.size();
}

boolean JpegSource::Fill(j_decompress_ptr cinfo)
{
    JpegSource& s = *reinterpret_cast<JpegSource*>(cinfo->src);
    const bool past = PastAScan(*cinfo);
    if (past && !s.inTail_) {
        s.tailStart_ = s.next_;
        s.sinceMarkerByte_ = 0;
        s.manyScans_ = s.manyScans_ || MayHaveMoreScans(*cinfo);
    }
    s.inTail_ = past;
    const bool stopped = StopRequested(s.stop_);
    const bool tailTooLong = past && !s.manyScans_ && s.next_ - s.tailStart_ >= kTailBytes;
    const bool noMarkerBetweenScans = past && s.manyScans_ && s.sinceMarkerByte_ >= kTailBytes;
    std::size_t n = stopped || tailTooLong || noMarkerBetweenScans ? 0 : s.Load();
    if (n == 0) {
        if (s.bytes_.Size() == 0 && !stopped)
            ERREXIT(cinfo, JERR_INPUT_EMPTY); // as libjpeg's own file source says
        // What follows a complete picture is not part of it: no warning.
        if (!stopped && !tailTooLong)
            WARNMS(cinfo, JWRN_JPEG_EOF);
        s.pub_.next_input_byte = kEndOfPicture;
        n = sizeof kEndOfPicture;
    } else {
        s.next_ += n;
        if (past && s.manyScans_) {
            const std::size_t after = AfterLastMarkerByte({s.pub_.next_input_byte, n});
            s.sinceMarkerByte_ = after == n ? s.sinceMarkerByte_ + n : after;
        }
    }
    s.pub_.bytes_in_buffer = n;
    return TRUE;
}

void JpegSource::Skip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    JpegSource& s = *reinterpret_cast<JpegSource*>(cinfo->src);
    const std::size_t n = std::size_t(count);
    if (n <= s.pub_.bytes_in_buffer) {
        s.pub_.next_input_byte += n;
        s.pub_.bytes_in_buffer -= n;
        return;
    }
    // Past what is in hand: the next step starts where the skip ends.
    s.next_ += n - s.pub_.bytes_in_buffer;
    s.pub_.bytes_in_buffer = 0;
}

} // namespace vireska
