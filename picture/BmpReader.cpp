/*
 * Decodes BMP data held in memory into rows of blue, green, red bytes, top row first. The header
 * is read and checked first, then the palette, and only then is the output sized, because the
 * decoders rely on a valid bit count, compression and size. File data is reached through one
 * bounds-checked view that throws past the end, so a decoder may index freely only inside a range
 * it has had checked. Run-length data has a decoder of its own; the other layouts share one that
 * works row by row.
 */
#include "BmpReader.h"

#include "Bitmap.h"
#include "InputFile.h"
#include "PictureError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vireska {

namespace {

// These are the values stored in the file's compression field, so they cannot be renumbered.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

[[noreturn]] void Invalid()
{
    throw PictureError("Bitmap image is not valid");
}

// Little-endian reads that never look past the end of the data.
class Bytes {
public:
    // Keeps the pointer without copying, so the data must outlive this view and the pointers it
    // hands out.
    Bytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Size() const { return size_; }
    const unsigned char* At(std::uint64_t offset, std::uint64_t length) const
    {
        // Comparing the offset first keeps the subtraction from wrapping, and no sum is formed
        // that could overflow. With 100 bytes, offset 90 and length 20 fail because 20 > 10;
        // offset 100 with length 0 passes.
        if (offset > size_ || length > size_ - offset)
            Invalid();
        return data_ + offset;
    }
    std::uint16_t U16(std::uint64_t offset) const
    {
        const unsigned char* p = At(offset, 2);
        return std::uint16_t(p[0] | p[1] << 8);
    }
    std::uint32_t U32(std::uint64_t offset) const
    {
        const unsigned char* p = At(offset, 4);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
};

// One colour channel of a bit-fields pixel, scaled to 8 bits.
class Channel {
public:
    explicit Channel(std::uint32_t mask)
    {
        // An absent channel keeps a maximum of 0, which makes it read as 0 and avoids a division
        // by zero.
        if (mask == 0)
            return;
        shift_ = std::countr_zero(mask);
        const std::uint32_t bits = mask >> shift_;
        // A run of ones plus one shares no bit with it: 0b111 & 0b1000 is 0, but 0b101 & 0b110 is
        // not. A full 32-bit mask wraps to 0 and passes.
        if ((bits & (bits + 1)) != 0)
            Invalid(); // the mask's bits must be contiguous
        max_ = bits;
        // Channels of up to 8 bits are looked up for each pixel instead of divided; wider ones are
        // scaled on the spot.
        for (std::uint32_t v = 0; v <= std::min<std::uint32_t>(max_, 255); ++v)
            small_[v] = Scale(v);
    }
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        if (max_ == 0)
            return 0;
        const std::uint32_t v = (pixel >> shift_) & max_;
        return max_ <= 255 ? small_[v] : Scale(v);
    }

private:
    std::uint8_t Scale(std::uint32_t v) const
    {
        // Adding half the maximum rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The
        // product needs 64 bits for wide channels.
        return std::uint8_t((std::uint64_t(v) * 255 + max_ / 2) / max_);
    }
    int shift_ = 0;
    std::uint32_t max_ = 0;
    std::array<std::uint8_t, 256> small_{};
};

// One shape for the different header versions; fields that a short header lacks keep values that
// mean uncompressed, with a full palette.
struct Header {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: top-down
    std::uint32_t bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 3> masks{};
    bool hasMasks = false;
    std::uint64_t paletteOffset = 0;
    int paletteEntrySize = 4;
    std::uint32_t dataOffset = 0;
};

Header ReadHeader(const Bytes& b)
{
    // 18 bytes cover the 14-byte file header and the size field of the header after it, which
    // decides how the rest is read.
    if (b.Size() < 18 || b.U16(0) != 0x4d42) // "BM"
        Invalid();
    Header h;
    h.dataOffset = b.U32(10);
    h.headerSize = b.U32(14);
    const std::uint32_t hs = h.headerSize;
    bool os2 = false;
    if (hs == 12) {
        os2 = true;
        h.width = b.U16(18);
        h.height = b.U16(20);
        if (b.U16(22) != 1)
            Invalid();
        h.bitCount = b.U16(24);
        h.paletteEntrySize = 3;
    } else if ((hs >= 16 && hs <= 64) || hs == 108 || hs == 124) {
        // 40, 52 and 56 are Windows' headers; any other size up to 64 is OS/2 2.x.
        os2 = hs != 40 && hs != 52 && hs != 56 && hs < 108;
        b.At(14, hs);
        h.width = std::int32_t(b.U32(18));
        h.height = std::int32_t(b.U32(22));
        if (b.U16(26) != 1)
            Invalid();
        h.bitCount = b.U16(28);
        // A field is read only if the header reaches its end: compression ends at byte 34 = 14 +
        // 20, the colour count at byte 50 = 14 + 36.
        h.compression = hs >= 20 ? b.U32(30) : BI_RGB;
        h.colorsUsed = hs >= 36 ? b.U32(46) : 0;
        if (os2 && h.compression != BI_RGB && h.compression != BI_RLE8 && h.compression != BI_RLE4)
            Invalid(); // OS/2's Huffman and RLE24 are not supported
        if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
            // The masks are part of the larger headers, or follow the 40-byte one.
            const std::uint64_t at = hs >= 52 ? 54 : 14 + std::uint64_t(hs);
            h.masks = {b.U32(at), b.U32(at + 4), b.U32(at + 8)};
            h.hasMasks = true;
        }
    } else {
        Invalid();
    }
    h.paletteOffset = 14 + std::uint64_t(hs);
    // Masks after a 40-byte header push the palette back, by three words or by four with alpha: 14
    // + 40 + 12 = 66.
    if (!os2 && hs == 40 && h.compression == BI_BITFIELDS)
        h.paletteOffset += 12;
    if (!os2 && hs == 40 && h.compression == BI_ALPHABITFIELDS)
        h.paletteOffset += 16;

    // INT32_MIN has no positive counterpart in 32 bits, and the height's sign is dropped later.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        Invalid();
    switch (h.compression) {
    case BI_RGB:
        if (h.bitCount != 1 && h.bitCount != 2 && h.bitCount != 4 && h.bitCount != 8 &&
            h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32)
            Invalid();
        break;
    case BI_RLE8:
    case BI_RLE4:
        if (h.bitCount != (h.compression == BI_RLE8 ? 8u : 4u) || h.height < 0)
            Invalid(); // RLE bitmaps are bottom-up only
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        if (h.bitCount != 16 && h.bitCount != 32)
            Invalid();
        break;
    default:
        Invalid(); // embedded JPEG or PNG, or unknown
    }
    return h;
}

using Palette = std::vector<std::array<std::uint8_t, 3>>; // b, g, r

Palette ReadPalette(const Bytes& b, const Header& h)
{
    Palette palette;
    // Direct-colour pixels don't index a palette, so one declared there is ignored.
    if (h.bitCount > 8)
        return palette;
    const std::uint64_t full = std::uint64_t(1) << h.bitCount;
    const std::uint64_t declared = h.colorsUsed == 0 ? full : h.colorsUsed;
    // Entries past what the pixels can index are never used; the declared
    // table must still fit in the file.
    b.At(h.paletteOffset, declared * std::uint64_t(h.paletteEntrySize));
    // An 8-bit file declaring 300 colours must hold all 300 but keeps 256; one declaring 16 keeps
    // 16, and higher indices fall to black.
    const std::uint64_t n = std::min(declared, full);
    palette.resize(std::size_t(n));
    for (std::uint64_t i = 0; i < n; ++i) {
        const unsigned char* p = b.At(h.paletteOffset + i * std::uint64_t(h.paletteEntrySize), 3);
        palette[std::size_t(i)] = {p[0], p[1], p[2]};
    }
    return palette;
}

// Indices past the palette's end read as black.
inline void PutIndex(std::uint8_t* dst, const Palette& palette, unsigned index)
{
    if (index < palette.size()) {
        dst[0] = palette[index][0];
        dst[1] = palette[index][1];
        dst[2] = palette[index][2];
    } else {
        dst[0] = dst[1] = dst[2] = 0;
    }
}

void DecodeUncompressed(const Bytes& b, const Header& h, const Palette& palette, Bitmap& out)
{
    const int w = out.Width();
    const int hgt = out.Height();
    // File rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, so 3 words or 12 bytes.
    const std::uint64_t stride = ((std::uint64_t(w) * h.bitCount + 31) / 32) * 4;
    // This one check covers all rows; the row pointers below are not checked again.
    const unsigned char* pixels = b.At(h.dataOffset, stride * std::uint64_t(hgt));
    const bool topDown = h.height < 0;

    std::array<std::uint32_t, 3> masks = h.masks;
    // Without masks, 16-bit pixels have 5 bits a channel, and the top byte of 32-bit ones is
    // ignored.
    if (!h.hasMasks)
        masks = h.bitCount == 16 ? std::array<std::uint32_t, 3>{0x7c00, 0x03e0, 0x001f}
                                 : std::array<std::uint32_t, 3>{0xff0000, 0xff00, 0xff};
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

    for (int y = 0; y < hgt; ++y) {
        // Bottom-up files store the last row first, so row 0 of the output comes from the end of
        // the data.
        const unsigned char* src = pixels + stride * std::uint64_t(topDown ? y : hgt - 1 - y);
        std::uint8_t* dst = out.ScanLine(y);
        switch (h.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const unsigned bits = h.bitCount;
            const unsigned perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int x = 0; x < w; ++x) {
                const unsigned byte = src[x / int(perByte)];
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const unsigned shift = 8 - bits * (unsigned(x) % perByte + 1);
                PutIndex(dst + 3 * x, palette, (byte >> shift) & mask);
            }
            break;
        }
        case 24:
            // The file already has the output's byte order; only the pixels are copied, without
            // the row's padding.
            std::memcpy(dst, src, std::size_t(w) * 3);
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = std::uint32_t(src[2 * x] | src[2 * x + 1] << 8);
                dst[3 * x] = blue(v), dst[3 * x + 1] = green(v), dst[3 * x + 2] = red(v);
            }
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = src + 4 * x;
                const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                        std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
                dst[3 * x] = blue(v), dst[3 * x + 1] = green(v), dst[3 * x + 2] = red(v);
            }
            break;
        }
    }
}

// RLE4 and RLE8. Pixels the data never reaches (skipped by a delta, or after
// an early end) take palette colour 0; runs past a row's end are cut off;
// data that ends in the middle of a code is an error.
void DecodeRle(const Bytes& b, const Header& h, const Palette& palette, Bitmap& out)
{
    const int w = out.Width();
    const int hgt = out.Height();
    // The output was sized without clearing, so pixels that the codes skip would otherwise hold
    // leftover memory.
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x)
            PutIndex(out.ScanLine(y) + 3 * x, palette, 0);

    const bool four = h.compression == BI_RLE4;
    std::uint64_t pos = h.dataOffset;
    // A start past the end is an error, but one exactly at the end passes and leaves the picture
    // in colour 0.
    b.At(pos, 0);
    std::int64_t x = 0, row = 0; // row 0 is the bottom one
    auto put = [&](unsigned index) {
        // Pixels outside the picture are dropped while x still advances, so a literal run can be
        // consumed whole.
        if (x < w && row < hgt)
            PutIndex(out.ScanLine(int(hgt - 1 - row)) + 3 * x, palette, index);
        ++x;
    };
    while (row < hgt) {
        if (pos >= b.Size())
            break; // the data ends without its end marker: the rest stays undefined
        const unsigned count = *b.At(pos, 1);
        const unsigned value = *b.At(pos + 1, 1);
        pos += 2;
        if (count > 0) {
            // RLE4 runs alternate two colours, high half first: count 5 with value 0x12 gives 1,
            // 2, 1, 2, 1.
            for (unsigned i = 0; i < count && x < w; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of bitmap
            return;
        case 2: { // delta
            const unsigned char* d = b.At(pos, 2);
            pos += 2;
            // Moves right and up, since rows count from the bottom. It may land outside the
            // picture, where put drops pixels until a new line resets x.
            x += d[0];
            row += d[1];
            break;
        }
        default: { // a literal run of `value` pixels, padded to a 16-bit boundary
            // Five RLE4 pixels take 3 bytes and the position moves on by 4. Only the 3 are
            // required to exist, so data may end without the last padding byte.
            const std::uint64_t bytes = four ? (value + 1) / 2 : value;
            const unsigned char* lit = b.At(pos, bytes);
            for (unsigned i = 0; i < value; ++i)
                put(four ? (i % 2 == 0 ? lit[i / 2] >> 4 : lit[i / 2] & 15) : lit[i]);
            pos += (bytes + 1) & ~std::uint64_t(1);
            break;
        }
        }
    }
}

} // namespace

// The output must be in the 24-bit format and store the whole picture, because the decoders write
// 3 bytes for each pixel of its full width and height.
void ReadBmp(const unsigned char* data, std::size_t size, Bitmap& out)
{
    const Bytes b(data, size);
    const Header h = ReadHeader(b);
    const Palette palette = ReadPalette(b, h);
    // Negating in 64 bits is exact for any 32-bit height; the sign stays in the header for the row
    // order.
    const std::int64_t height = h.height < 0 ? -h.height : h.height;
    CheckPictureSize(h.width, height);
    out.SetSizeForOverwrite(int(h.width), int(height));
    // A named object, so it lasts until the function returns and spans the decoding.
    const PageFaultAhead faultAhead(out.ScanLine(0),
                                    std::size_t(out.BytesPerLine()) * std::size_t(out.Height()));
    if (h.compression == BI_RLE4 || h.compression == BI_RLE8)
        DecodeRle(b, h, palette, out);
    else
        DecodeUncompressed(b, h, palette, out);
}

void ReadBmpFile(const std::string& fileName, Bitmap& out)
{
    const FilePtr file = OpenInputFile(fileName);
    const FileContents bytes = ReadAll(file.get(), fileName);
    // The pixels are written into the output's own memory, so the file's contents can be released
    // on return.
    ReadBmp(bytes.data.get(), bytes.size, out);
}

} // namespace vireska
