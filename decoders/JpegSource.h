#pragma once

#include "decoders/ByteSource.h"
#include "decoders/JpegLibrary.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vireska {

// libjpeg's source of a stream's bytes, handed over in steps as the decoder
// asks (from memory without a copy, from a file by offset), so that no read
// goes on without a bound:
// - where the data ends, an end of picture follows, with libjpeg's warning,
//   as its own sources make one;
// - once the decoder is past the last MCU row of a picture of one scan,
//   looking for its end marker, it gets at most kTailBytes before an end
//   of picture: a picture whose end marker is missing may be followed by
//   gigabytes that are not part of it, which libjpeg would read to their
//   end;
// - between the scans of a picture of many scans, every byte is read: more
//   scans may follow any number of segments. Only kTailBytes without a
//   single 0xff end the picture there, with libjpeg's warning that it ended
//   early: each segment starts with a marker and is at most 64 KiB long, so
//   no valid file has such a run, while a sparse tail of zeros after a
//   missing end marker is one;
// - once `stop` is set, an end of picture, so that a read the caller no
//   longer wants ends within a step.
class JpegSource {
public:
    static constexpr std::uint64_t kTailBytes = std::uint64_t(1) << 20;

    JpegSource(const ByteSource& bytes, const std::atomic<bool>* stop);
    JpegSource(const JpegSource&) = delete;
    JpegSource& operator=(const JpegSource&) = delete;

    // The decompressor's source (cinfo.src); this must outlive its use there.
    jpeg_source_mgr* Source() { return &pub_; }

    // Where the decoder stands in the stream: after the headers, the start
    // of the entropy-coded data.
    std::uint64_t Offset() const { return next_ - pub_.bytes_in_buffer; }

private:
    static boolean Fill(j_decompress_ptr cinfo);
    static void Skip(j_decompress_ptr cinfo, long count);

    // The next step of the stream from next_; its size, 0 at the end.
    std::size_t Load();

    jpeg_source_mgr pub_{}; // first, so that libjpeg's pointer is this one
    const ByteSource bytes_;
    const std::atomic<bool>* stop_;
    std::vector<unsigned char> buffer_; // a file's bytes
    std::uint64_t next_ = 0;            // where the next step starts
    std::uint64_t tailStart_ = 0;       // where the decoder went past a scan
    std::uint64_t sinceMarkerByte_ = 0; // between scans, bytes since the last 0xff
    bool inTail_ = false;
    bool manyScans_ = false;
};

} // namespace vireska
