/*
 * Turns libjpeg's Huffman tables into lookup tables and walks entropy-coded data with them,
 * keeping a bit position and DC sums. ScanCodingOf comes first and flattens a scan into a list of
 * blocks with table pointers; SkipMcu follows that list, drawing codes from a DataBits. Refill
 * notes where stuffed bytes lie, which lets FileByteOf and DataBytesBefore convert between data
 * bits and file offsets.
 */
#include "decoders/JpegEntropy.h"

#include "decoders/JpegMarkers.h"

#include <algorithm>

namespace vireska {

namespace {

// libjpeg's own checks of a table it uses (jpeg_make_d_derived_tbl).
bool BuildEntropyTable(const JHUFF_TBL* from, bool dc, EntropyTable& t)
{
    if (from == nullptr)
        return false;
    std::array<int, 17> counts{};
    int total = 0;
    for (int length = 1; length <= 16; ++length)
        total += counts[std::size_t(length)] = from->bits[length];
    if (total > 256)
        return false;
    for (int k = 0; k < total; ++k) {
        if (dc && from->huffval[k] > 15)
            return false;
        t.decode.symbols[std::size_t(k)] = from->huffval[k];
    }
    if (!BuildTable(t.decode, counts))
        return false;
    // Canonical codes count up within a length and double when the length grows: two codes of 2
    // bits and one of 3 come out as 00, 01 and 100.
    int code = 0, k = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1)
        for (int i = 0; i < counts[std::size_t(length)]; ++i, ++k, ++code) {
            const unsigned symbol = t.decode.symbols[std::size_t(k)];
            if (t.length[symbol] == 0) { // a symbol given twice keeps its first code
                t.code[symbol] = std::uint16_t(code);
                t.length[symbol] = std::uint8_t(length);
            }
            if (dc || length > 11)
                continue;
            // A 7-bit code for symbol 0x53 takes 7 + 3 = 10 bits and advances 6 coefficients, so
            // its entry is 10 << 8 | 6. The length is at least 1, which keeps a filled entry apart
            // from the 0 of a longer code.
            const std::uint16_t entry =
                std::uint16_t((length + int(symbol & 15)) << 8 | AcAdvance(symbol));
            // Every 11-bit index that begins with the code gets the entry: the 4-bit code 1010
            // fills 128 places from 10 * 128 = 1280.
            const int spread = 1 << (11 - length);
            std::fill_n(t.skip.begin() + code * spread, spread, entry);
        }
    return true;
}

} // namespace

std::optional<ScanCoding> ScanCodingOf(const jpeg_decompress_struct& header, int mcusWide,
                                       int mcusHigh)
{
    ScanCoding scan;
    // Sized before the loop, since the block lists point into these vectors. The return moves them
    // with their storage; a copy's pointers would still refer to the original's tables.
    scan.dcTables.resize(NUM_HUFF_TBLS);
    scan.acTables.resize(NUM_HUFF_TBLS);
    std::array<bool, NUM_HUFF_TBLS> dcBuilt{}, acBuilt{};
    scan.components = header.comps_in_scan;
    if (scan.components < 1 || scan.components > kMaxScanComponents)
        return std::nullopt;
    for (int i = 0; i < scan.components; ++i) {
        const jpeg_component_info& c = *header.cur_comp_info[i];
        const int dc = c.dc_tbl_no, ac = c.ac_tbl_no;
        if (dc < 0 || dc >= NUM_HUFF_TBLS || ac < 0 || ac >= NUM_HUFF_TBLS)
            return std::nullopt;
        if (!dcBuilt[std::size_t(dc)] &&
            !BuildEntropyTable(header.dc_huff_tbl_ptrs[dc], true, scan.dcTables[std::size_t(dc)]))
            return std::nullopt;
        if (!acBuilt[std::size_t(ac)] &&
            !BuildEntropyTable(header.ac_huff_tbl_ptrs[ac], false, scan.acTables[std::size_t(ac)]))
            return std::nullopt;
        dcBuilt[std::size_t(dc)] = acBuilt[std::size_t(ac)] = true;
        // A scan of one component has one block an MCU, whatever its sampling.
        const int blocks = scan.components == 1 ? 1 : c.h_samp_factor * c.v_samp_factor;
        for (int b = 0; b < blocks; ++b) {
            // Four components sampled 2x2 would make 16 blocks, and the eleventh is refused before
            // it is written past the arrays; 4:2:0 has 4 + 1 + 1 = 6.
            if (scan.blocks == kMaxBlocksInMcu)
                return std::nullopt;
            scan.component[std::size_t(scan.blocks)] = std::uint8_t(i);
            scan.dc[std::size_t(scan.blocks)] = &scan.dcTables[std::size_t(dc)];
            scan.ac[std::size_t(scan.blocks)] = &scan.acTables[std::size_t(ac)];
            ++scan.blocks;
        }
    }
    scan.mcusWide = mcusWide;
    scan.mcusHigh = mcusHigh;
    return scan;
}

int NextDataByte(JpegStream& bytes, DataEnd& end)
{
    // Taken before the first read, so that the end reported is the first 0xff even when fill bytes
    // follow it.
    const std::uint64_t at = bytes.Offset();
    try {
        const unsigned byte = bytes.Next();
        if (byte != jpeg::kMarkerByte)
            return int(byte);
        unsigned next = bytes.Next();
        if (next == 0)
            return int(byte);
        // Fill bytes before a zero: libjpeg reads them as one 0xff or not,
        // as its buffer falls; the data ends here for us, at no marker of a
        // picture's end.
        const bool filled = next == jpeg::kMarkerByte;
        while (next == jpeg::kMarkerByte)
            next = bytes.Next();
        end = {at, filled && next == 0 ? unsigned(jpeg::kMarkerByte) : next};
    } catch (const JpegStream::EndOfData&) {
        end = {at, 0};
    }
    return -1;
}

DataBits::DataBits(const ByteSource& bytes, std::uint64_t at, int bit)
    : raw_(bytes, at, nullptr), start_(at)
{
    Refill();
    // The skipped bits count as taken, so Taken() starts at `bit`.
    Take(bit);
}

void DataBits::Refill()
{
    while (count_ <= 56) {
        if (!ended_) {
            const std::span<const unsigned char> hand = raw_.InHand();
            int byte = !hand.empty() && hand[0] != jpeg::kMarkerByte ? hand[0] : -1;
            if (byte >= 0) {
                raw_.Skip(1);
            } else {
                byte = NextDataByte(raw_, end_);
                // Only a stuffed pair comes back as 0xff, and the stream is past its zero by now.
                // Entries are added in reading order, which the binary searches below rely on.
                if (byte == int(jpeg::kMarkerByte))
                    stuffed_.push_back({loaded_ / 8, raw_.Offset()});
            }
            if (byte >= 0) {
                acc_ |= std::uint64_t(byte) << (56 - count_);
            } else {
                ended_ = true;
                // Set before the padding is counted, so that PastEnd can tell real bits from
                // zeros.
                realEnd_ = loaded_;
            }
        }
        count_ += 8; // zeros past the end
        loaded_ += 8;
    }
}

// For the bytes A, FF 00, B from offset 100, the pair is noted as index 1, next 103: bit 8 maps to
// 100 + 1 = 101, and bit 16 to 103 + (2 - 1 - 1) = 103.
std::uint64_t DataBits::FileByteOf(std::uint64_t taken) const
{
    const std::uint64_t index = taken / 8;
    const auto after = std::partition_point(stuffed_.begin(), stuffed_.end(),
                                            [index](const Stuffed& s) { return s.index < index; });
    if (after == stuffed_.begin())
        return start_ + index;
    const Stuffed& s = *(after - 1);
    return s.next + (index - s.index - 1);
}

std::optional<std::uint64_t> DataBits::DataBytesBefore(std::uint64_t at) const
{
    if (ended_ && end_.at <= at)
        return realEnd_ / 8;
    // Pairs beyond the bytes read are not noted yet, so a count up to `at` could be too high.
    if (raw_.Offset() < at)
        return std::nullopt;
    const auto after = std::partition_point(stuffed_.begin(), stuffed_.end(),
                                            [at](const Stuffed& s) { return s.next <= at; });
    if (after == stuffed_.begin())
        return at - start_;
    const Stuffed& s = *(after - 1);
    return s.index + 1 + (at - s.next);
}

unsigned LongSymbol(unsigned ahead, const EntropyTable& t, int& length)
{
    // Shorter codes were already found in the 9-bit table; running out of lengths leaves 17 in
    // `length`.
    for (length = 10; length <= 16; ++length) {
        const int code = int(ahead >> (16 - length));
        if (code <= t.decode.maxCode[std::size_t(length)])
            return t.decode
                .symbols[std::size_t((code + t.decode.firstIndex[std::size_t(length)]) & 0xff)];
    }
    return 0; // length 17
}

bool SkipMcu(DataBits& bits, const ScanCoding& scan, std::int64_t* dcSums)
{
    bool clean = true;
    // The sums in hand, so that no store through them is taken to change
    // the bits' state.
    std::array<int, kMaxScanComponents> dc{};
    const int blocks = scan.blocks;
    for (int b = 0; b < blocks; ++b) {
        const int category = int(ReadSymbol(bits, *scan.dc[std::size_t(b)], clean));
        if (category != 0) {
            dc[scan.component[std::size_t(b)]] += ExtendDc(bits.Peek(category), category);
            bits.Take(category);
        }
        const EntropyTable& ac = *scan.ac[std::size_t(b)];
        // k indexes nothing, so it may pass 64: an end of block at once takes it from 1 to 65.
        for (int k = 1; k < 64;) {
            // One Need covers the whole step: a code of at most 16 bits and 15 extra bits make 31,
            // within the 32 in hand.
            bits.Need();
            const std::uint16_t entry = ac.skip[bits.Peek(11)];
            if (entry != 0) {
                bits.Take(entry >> 8);
                k += entry & 0xff;
                continue;
            }
            const unsigned symbol = ReadLongSymbol(bits, ac, clean);
            bits.Take(int(symbol & 15));
            k += AcAdvance(symbol);
        }
    }
    // Added to, not reset, so the sums run on from MCU to MCU; `dcSums` needs four entries even
    // when the scan has fewer components.
    for (int c = 0; c < kMaxScanComponents; ++c)
        dcSums[c] += dc[std::size_t(c)];
    return clean;
}

} // namespace vireska
