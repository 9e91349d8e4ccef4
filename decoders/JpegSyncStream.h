#pragma once

// The entropy-coded data a sync band's decompressor reads: as libjpeg reads
// a picture that starts at the band's first MCU, with zero DC predictors.
// The band's first MCUs are written anew, their DC differences changed so
// that from zero predictors they give the true DC values; the file's own
// bits follow from there, shifted to where the new MCUs end and stuffed
// afresh; then the end of the picture, which the data ends at.
#include "decoders/ByteSource.h"
#include "decoders/JpegBandStream.h"
#include "decoders/JpegEntropy.h"
#include "decoders/JpegSyncShares.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace vireska {

class SyncBandData final : public BandData {
public:
    // The data from MCU `from` on. With `spread` 0, only the first block of
    // each component changes: its DC difference becomes the true DC value,
    // where the component's table has a code for it. Otherwise the first
    // `spread` MCUs (a row whose pixels the band does not keep) take the
    // predictors in steps the tables have codes for, their own DC values
    // wrong, those after them true. Nothing where the codes are not there.
    static std::unique_ptr<SyncBandData> Make(const ByteSource& bytes, const ScanCoding& scan,
                                              const McuPoint& from, std::int64_t spread);

    std::size_t Read(unsigned char* to, std::size_t n) override;

private:
    SyncBandData(const ByteSource& bytes, std::uint64_t resumeAt);

    void PutBits(unsigned value, int n);
    // The file's data on, into o_ up to `end`, less a word's room.
    void Produce(unsigned char* end);
    // The data's end: the last byte filled, the end of picture.
    void Finish();
    void Put(unsigned byte)
    {
        *o_++ = std::uint8_t(byte);
        if (byte == 0xff)
            *o_++ = 0; // stuffed
    }

    std::vector<std::uint8_t> prefix_; // the MCUs written anew, not yet read
    std::size_t prefixAt_ = 0;
    std::uint8_t* o_ = nullptr; // where the next byte goes
    std::uint64_t acc_ = 0;     // bits not yet a whole byte
    int count_ = 0;
    JpegStream raw_;
    bool ended_ = false;
};

} // namespace vireska
