/*
 * Turns the middle of a scan into a stream of its own. Make decodes the first MCUs from a point,
 * re-encodes them with altered DC differences into prefix_, and sets raw_ at the file byte where
 * the next MCU begins. Read hands out that prefix first, then has Produce write the file's
 * remaining bits straight into the caller's buffer. The bits short of a whole byte live in acc_
 * and count_, which carry over from Make to Read and from one Read to the next.
 */
#include "decoders/JpegSyncStream.h"

#include "decoders/JpegMarkers.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace vireska {

namespace {

// A DC difference's category: the bits of its magnitude.
int Category(std::int64_t v)
{
    return int(std::bit_width(std::uint64_t(std::abs(v))));
}

bool Encodable(const EntropyTable& t, std::int64_t v)
{
    const int c = Category(v);
    return c <= 15 && t.length[std::size_t(c)] != 0;
}

// The DC difference nearest `wanted` that the table has a code for.
std::int64_t Toward(const EntropyTable& t, std::int64_t wanted)
{
    // With 9 wanted and codes only for categories 3 and 5, the candidates are 7 and 16, and 7
    // wins. A table with no usable code gives 0, which the caller's Encodable check then turns
    // down.
    if (Encodable(t, wanted))
        return wanted;
    std::int64_t best = 0;
    bool found = t.length[0] != 0;
    for (int c = 1; c <= 15; ++c) {
        if (t.length[std::size_t(c)] == 0)
            continue;
        const std::int64_t low = std::int64_t(1) << (c - 1), high = (std::int64_t(1) << c) - 1;
        const std::int64_t magnitude = std::clamp(std::abs(wanted), low, high);
        const std::int64_t v = wanted < 0 ? -magnitude : magnitude;
        if (!found || std::abs(wanted - v) < std::abs(wanted - best))
            best = v;
        found = true;
    }
    return best;
}

} // namespace

SyncBandData::SyncBandData(const ByteSource& bytes, std::uint64_t resumeAt)
    : raw_(bytes, resumeAt, nullptr)
{
}

// Bits already put out stay in acc_ above the lowest count_ ones; the masks and shifts where it is
// read drop them.
void SyncBandData::PutBits(unsigned value, int n)
{
    acc_ = acc_ << n | (value & ((1u << n) - 1));
    count_ += n;
    while (count_ >= 8) {
        Put(unsigned(acc_ >> (count_ - 8)) & 0xff);
        count_ -= 8;
    }
}

std::unique_ptr<SyncBandData> SyncBandData::Make(const ByteSource& bytes, const ScanCoding& scan,
                                                 const McuPoint& from, std::int64_t spread)
{
    DataBits bits(bytes, from.fileByte, from.bit);
    // What the zero predictors lack, by component.
    std::array<std::int64_t, kMaxScanComponents> owed = from.dc;
    struct Written {
        std::vector<std::pair<unsigned, int>> codes; // value, bits
    } prefix;
    prefix.codes.reserve(std::size_t(64 * scan.blocks * (spread > 0 ? spread : 1)));
    bool clean = true;
    // Even without a spread one MCU is rewritten, as it holds the first block of each component.
    const std::int64_t mcus = spread > 0 ? spread : 1;
    for (std::int64_t m = 0; m < mcus; ++m)
        for (int b = 0; b < scan.blocks; ++b) {
            const std::size_t c = scan.component[std::size_t(b)];
            const EntropyTable& dc = *scan.dc[std::size_t(b)];
            const int category = int(ReadSymbol(bits, dc, clean));
            const std::int64_t diff = ExtendDc(bits.Peek(category), category);
            bits.Take(category);
            std::int64_t written = diff;
            // owed is the true DC sum less what a decoder of the new stream has. Owed 40, diff 3
            // and a table ending at category 5: 43 is wanted, 31 written, 12 still owed. A next
            // diff of -2 wants 10, and once that is written nothing is owed.
            if (owed[c] != 0) {
                const std::int64_t wanted = diff + owed[c];
                written = spread > 0 ? Toward(dc, wanted) : wanted;
                if (!Encodable(dc, written))
                    return nullptr;
                owed[c] -= written - diff;
            }
            const int newCategory = Category(written);
            prefix.codes.push_back(
                {dc.code[std::size_t(newCategory)], dc.length[std::size_t(newCategory)]});
            // A negative difference is stored less one in its low bits: -5 has category 3 and goes
            // out as 2, or 010.
            if (newCategory != 0)
                prefix.codes.push_back(
                    {unsigned(written >= 0 ? written : written + (1 << newCategory) - 1),
                     newCategory});
            const EntropyTable& ac = *scan.ac[std::size_t(b)];
            for (int k = 1; k < 64;) {
                const unsigned symbol = ReadSymbol(bits, ac, clean);
                const int size = int(symbol & 15);
                prefix.codes.push_back({ac.code[symbol], ac.length[symbol]});
                if (size != 0) {
                    prefix.codes.push_back({bits.Peek(size), size});
                    bits.Take(size);
                }
                k += AcAdvance(symbol);
            }
        }
    if (!clean || bits.PastEnd())
        return nullptr;
    // A debt left over would shift the DC of every later block of that component.
    for (const std::int64_t o : owed)
        if (o != 0)
            return nullptr;
    const std::uint64_t taken = bits.Taken();
    std::unique_ptr<SyncBandData> data(new SyncBandData(bytes, bits.FileByteOf(taken)));
    std::size_t bitCount = 0;
    for (const auto& code : prefix.codes)
        bitCount += std::size_t(code.second);
    // Every byte stuffed at worst, and the end.
    data->prefix_.resize(bitCount / 4 + 16);
    data->o_ = data->prefix_.data();
    for (const auto& [value, n] : prefix.codes)
        data->PutBits(value, n);
    // The rest of the byte the next MCU starts in.
    const int bit = int(taken % 8);
    // The MCUs above used up this byte's first `bit` bits, so only the low 8 - bit go out; PutBits
    // masks off the rest.
    if (bit != 0) {
        DataEnd end;
        const int byte = NextDataByte(data->raw_, end);
        if (byte < 0)
            data->Finish();
        else
            data->PutBits(unsigned(byte), 8 - bit);
    }
    data->prefix_.resize(std::size_t(data->o_ - data->prefix_.data()));
    return data;
}

void SyncBandData::Finish()
{
    // Zero bits to the byte's end, as libjpeg reads past the data.
    if (count_ > 0)
        Put(unsigned(acc_ << (8 - count_)) & 0xff);
    count_ = 0;
    *o_++ = std::uint8_t(jpeg::kMarkerByte);
    *o_++ = std::uint8_t(jpeg::kEoi);
    ended_ = true;
}

void SyncBandData::Produce(unsigned char* end)
{
    // A turn writes at most 16 bytes, a word of eight each stuffed. Read can therefore return
    // fewer than n.
    while (o_ + 18 <= end) {
        const std::span<const unsigned char> hand = raw_.InHand();
        if (hand.size() >= 8) {
            const std::uint64_t w = BigEndian64(hand.data());
            if (!HasMarkerByte(w)) {
                raw_.Skip(8);
                // The bits in hand first, the word's after them; its last
                // count_ bits stay in hand.
                const std::uint64_t word =
                    count_ == 0 ? w : (acc_ << (64 - count_)) | (w >> count_);
                // 64 bits came in and 64 go out, so count_ stays the same.
                acc_ = w;
                // Shifting can form a 0xff the file's word lacked: 0x0f 0xf0 moved by four bits
                // holds one.
                if (HasMarkerByte(word)) {
                    for (int i = 56; i >= 0; i -= 8)
                        Put(unsigned(word >> i) & 0xff);
                } else {
                    for (int i = 56; i >= 0; i -= 8)
                        *o_++ = std::uint8_t(word >> i);
                }
                continue;
            }
        }
        DataEnd end;
        const int byte = NextDataByte(raw_, end);
        if (byte < 0) {
            Finish();
            return;
        }
        PutBits(unsigned(byte), 8);
    }
}

std::size_t SyncBandData::Read(unsigned char* to, std::size_t n)
{
    std::size_t written = std::min(n, prefix_.size() - prefixAt_);
    std::memcpy(to, prefix_.data() + prefixAt_, written);
    prefixAt_ += written;
    // Once ended_ is set and the prefix is used up, this returns 0 without touching raw_.
    if (prefixAt_ < prefix_.size() || ended_)
        return written;
    // The rest straight into the decoder's buffer.
    o_ = to + written;
    Produce(to + n);
    return std::size_t(o_ - to);
}

} // namespace vireska
