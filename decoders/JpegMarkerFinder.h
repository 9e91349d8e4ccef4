#pragma once

#include "decoders/JpegMarkers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vireska {

// Finds the markers in entropy-coded data handed to it piece by piece: a
// 0xff followed by anything but a stuffed 0, fill bytes (more 0xff) skipped.
class MarkerFinder {
public:
    // Calls found(code, ffBegin) for each marker whose code byte lies in
    // data[0, n), which starts at `offset` in the stream; `ffBegin` is where
    // the marker's first 0xff lies. False as soon as found() is.
    template <class Found>
    bool Feed(unsigned char* data, std::size_t n, std::uint64_t offset, Found found)
    {
        unsigned char* p = data;
        unsigned char* const end = data + n;
        while (p < end) {
            if (!afterFf_) {
                p = static_cast<unsigned char*>(
                    std::memchr(p, jpeg::kMarkerByte, std::size_t(end - p)));
                if (!p)
                    return true;
                ffBegin_ = offset + std::uint64_t(p - data);
                afterFf_ = true;
            } else if (*p != jpeg::kMarkerByte) {
                afterFf_ = false;
                if (*p != 0 && !found(*p, ffBegin_))
                    return false;
            }
            ++p;
        }
        return true;
    }

private:
    bool afterFf_ = false; // the data so far ended in 0xff
    std::uint64_t ffBegin_ = 0;
};

} // namespace vireska
