/*
 * Presents one band to libjpeg as a complete JPEG: the file's head with its two height bytes
 * replaced, the band's data, then an end of picture marker. Load walks these pieces in order,
 * keeping its place in piece_ and at_ between calls. Fill hands each load to libjpeg, and Skip
 * discards bytes, loading more as needed.
 */
#include "decoders/JpegBandStream.h"

#include "decoders/JpegMarkers.h"

#include <algorithm>
#include <cstring>

namespace vireska {

namespace {

constexpr unsigned char kEnd[2] = {jpeg::kMarkerByte, jpeg::kEoi};
constexpr std::size_t kDataPiece = 3;

BandStream& Of(j_decompress_ptr cinfo)
{
    return *reinterpret_cast<BandStream*>(cinfo->src); // pub_ comes first
}

} // namespace

BandStream::BandStream(const ByteSource& bytes, std::uint64_t heightAt, std::uint64_t headerEnd,
                       unsigned height, Range data, bool renumber)
    : bytes_(bytes), renumber_(renumber), buffer_(kParseStep)
{
    // JPEG stores the height high byte first: 1000 becomes 0x03, 0xE8. The second piece points at
    // these bytes, so they must stay in place while the stream is read.
    heightBytes_ = {std::uint8_t(height >> 8), std::uint8_t(height)};
    pieces_ = {Piece{{0, heightAt}, nullptr}, Piece{{0, 2}, heightBytes_.data()},
               Piece{{heightAt + 2, headerEnd}, nullptr}, Piece{data, nullptr},
               Piece{{0, 2}, kEnd}};
    pub_.init_source = [](j_decompress_ptr) {};
    pub_.fill_input_buffer = Fill;
    pub_.skip_input_data = Skip;
    pub_.resync_to_restart = jpeg_resync_to_restart;
    pub_.term_source = [](j_decompress_ptr) {};
}

BandStream::BandStream(const ByteSource& bytes, std::uint64_t heightAt, std::uint64_t headerEnd,
                       unsigned height, BandData& data)
    : BandStream(bytes, heightAt, headerEnd, height, Range{0, 1}, false)
{
    // The range 0 to 1 is no file offset here: it only has to be non-empty, so that Load stays on
    // this piece until `made` gives no more bytes.
    pieces_[kDataPiece].made = &data;
}

boolean BandStream::Fill(j_decompress_ptr cinfo)
{
    BandStream& s = Of(cinfo);
    s.pub_.bytes_in_buffer = s.Load();
    s.pub_.next_input_byte = s.buffer_.data();
    return TRUE;
}

void BandStream::Skip(j_decompress_ptr cinfo, long count)
{
    BandStream& s = Of(cinfo);
    // Load always returns at least one byte, so this ends even past the data. With 100 bytes
    // buffered, a skip of 300 leaves 200 to take from the next loads.
    while (count > long(s.pub_.bytes_in_buffer)) {
        count -= long(s.pub_.bytes_in_buffer);
        Fill(cinfo);
    }
    if (count > 0) {
        s.pub_.next_input_byte += count;
        s.pub_.bytes_in_buffer -= std::size_t(count);
    }
}

std::size_t BandStream::Load()
{
    for (;;) {
        // A loop rather than a single test, so that empty pieces are passed over too.
        while (piece_ < pieces_.size() && at_ == pieces_[piece_].range.to)
            if (++piece_ < pieces_.size())
                at_ = pieces_[piece_].range.from;
        if (piece_ == pieces_.size()) { // as libjpeg's own sources, an end of picture
            overran_ = true;
            std::memcpy(buffer_.data(), kEnd, sizeof kEnd);
            return sizeof kEnd;
        }
        const Piece& p = pieces_[piece_];
        if (p.made) {
            const std::size_t made = p.made->Read(buffer_.data(), buffer_.size());
            if (made > 0)
                return made;
            at_ = p.range.to;
            continue;
        }
        const std::uint64_t from = at_;
        std::size_t n = std::size_t(std::min<std::uint64_t>(buffer_.size(), p.range.to - from));
        if (p.inlineBytes)
            std::memcpy(buffer_.data(), p.inlineBytes + from, n);
        else
            n = bytes_.Read(from, buffer_.data(), n);
        // The end of the file ends the piece; a band that needed more warns.
        at_ = n > 0 ? from + n : p.range.to;
        if (n == 0)
            continue;
        // A fresh decompressor expects restart numbers from 0, so a band whose markers run 5, 6,
        // 7, 0 is given 0, 1, 2, 3. The count in restarts_ carries over from one load to the next.
        if (piece_ == kDataPiece && renumber_) // from RST0 on, as they come
            markers_.Feed(buffer_.data(), n, from, [this](unsigned char& code, std::uint64_t) {
                if (jpeg::IsRestart(code))
                    code = std::uint8_t(jpeg::kRst0 + (restarts_++ & 7));
                return true;
            });
        return n;
    }
}

} // namespace vireska
