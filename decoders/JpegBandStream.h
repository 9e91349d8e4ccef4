#pragma once

#include "decoders/ByteSource.h"
#include "decoders/JpegLibrary.h"
#include "decoders/JpegMarkerFinder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireska {

// Entropy-coded data made for a band, read on in steps: 0 at its end.
class BandData {
public:
    virtual ~BandData() = default;
    virtual std::size_t Read(unsigned char* to, std::size_t n) = 0;
};

// What one band's decompressor reads: the file's headers with the band's
// frame height, the entropy-coded data from its start on (the file's, with
// the restart markers numbered afresh from RST0, or made for the band), and
// an end of picture.
class BandStream {
public:
    struct Range {
        std::uint64_t from = 0, to = 0;
    };
    static constexpr std::uint64_t kToTheEnd = ~std::uint64_t(0); // as far as the file goes

    // `renumber`: the data starts after a restart marker, and its markers
    // are numbered afresh; otherwise they are the file's own from the start.
    BandStream(const ByteSource& bytes, std::uint64_t heightAt, std::uint64_t headerEnd,
               unsigned height, Range data, bool renumber);
    BandStream(const ByteSource& bytes, std::uint64_t heightAt, std::uint64_t headerEnd,
               unsigned height, BandData& data);
    BandStream(const BandStream&) = delete;
    BandStream& operator=(const BandStream&) = delete;

    jpeg_source_mgr* Source() { return &pub_; }
    // Whether the decoder asked for more than the stream holds.
    bool Overran() const { return overran_; }

private:
    struct Piece {
        Range range;
        const unsigned char* inlineBytes; // null: the range is the file's
        BandData* made = nullptr;         // data made for the band, in place of a range
    };

    static boolean Fill(j_decompress_ptr cinfo);
    static void Skip(j_decompress_ptr cinfo, long count);
    // The next part of the stream into the buffer; its size.
    std::size_t Load();

    jpeg_source_mgr pub_{}; // first, so that libjpeg's pointer is this one
    const ByteSource& bytes_;
    const bool renumber_;
    MarkerFinder markers_;
    std::size_t restarts_ = 0; // markers numbered so far
    std::array<std::uint8_t, 2> heightBytes_{};
    std::array<Piece, 5> pieces_{};
    std::size_t piece_ = 0;
    std::uint64_t at_ = 0;
    std::vector<unsigned char> buffer_;
    bool overran_ = false;
};

} // namespace vireska
