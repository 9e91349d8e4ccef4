#include "decoders/BmpReader.h"

#include "decoders/ByteSource.h"
#include "decoders/StopFlag.h"
#include "picture/Bitmap.h"
#include "picture/InputFile.h"
#include "picture/PictureError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace vireska {

namespace {

// How a bitmap's pixels are stored, as its header says (its BI_ values).
enum class Compression : std::uint32_t {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    Bitfields = 3,
    AlphaBitfields = 6,
};

[[noreturn]] void Invalid()
{
    throw PictureError("Bitmap image is not valid");
}

// A part of a bitmap read into memory, `offset` bytes from its start.
struct FilePart {
    const unsigned char* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// Little-endian reads at offsets in a bitmap that never look past the parts
// of it that were read from its source: its head and its pixel data.
class Bytes {
public:
    Bytes(FilePart head, FilePart pixels, std::uint64_t fileSize)
        : parts_{head, pixels}, fileSize_(fileSize)
    {
    }
    // Where the data read ends.
    std::uint64_t Size() const
    {
        return std::max(parts_[0].offset + parts_[0].size, parts_[1].offset + parts_[1].size);
    }
    std::uint64_t FileSize() const { return fileSize_; }
    const unsigned char* At(std::uint64_t offset, std::uint64_t length) const
    {
        for (const FilePart& part : parts_)
            if (offset >= part.offset && offset - part.offset <= part.size &&
                length <= part.size - (offset - part.offset))
                return part.data + (offset - part.offset);
        Invalid();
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
    std::array<FilePart, 2> parts_;
    std::uint64_t fileSize_;
};

// One colour channel of a bit-fields pixel, scaled to 8 bits.
class Channel {
public:
    explicit Channel(std::uint32_t mask)
    {
        if (mask == 0)
            return;
        shift_ = std::countr_zero(mask);
        const std::uint32_t bits = mask >> shift_;
        if ((bits & (bits + 1)) != 0)
            Invalid(); // the mask's bits must be contiguous
        max_ = bits;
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
        return std::uint8_t((std::uint64_t(v) * 255 + max_ / 2) / max_);
    }
    int shift_ = 0;
    std::uint32_t max_ = 0;
    std::array<std::uint8_t, 256> small_{};
};

// A bitmap file's headers, as far as they say how to read its pixels.
struct Header {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: top-down
    std::uint32_t bitCount = 0;
    Compression compression = Compression::Rgb;
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 3> masks{};
    bool hasMasks = false;
    std::uint64_t paletteOffset = 0;
    int paletteEntrySize = 4;
    std::uint32_t dataOffset = 0;
};

Header ReadHeader(const Bytes& b)
{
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
        h.compression = hs >= 20 ? Compression(b.U32(30)) : Compression::Rgb;
        h.colorsUsed = hs >= 36 ? b.U32(46) : 0;
        if (os2 && h.compression != Compression::Rgb && h.compression != Compression::Rle8 &&
            h.compression != Compression::Rle4)
            Invalid(); // OS/2's Huffman and RLE24 are not supported
        if (h.compression == Compression::Bitfields ||
            h.compression == Compression::AlphaBitfields) {
            // The masks are part of the larger headers, or follow the 40-byte one.
            const std::uint64_t at = hs >= 52 ? 54 : 14 + std::uint64_t(hs);
            h.masks = {b.U32(at), b.U32(at + 4), b.U32(at + 8)};
            h.hasMasks = true;
        }
    } else {
        Invalid();
    }
    h.paletteOffset = 14 + std::uint64_t(hs);
    if (!os2 && hs == 40 && h.compression == Compression::Bitfields)
        h.paletteOffset += 12;
    if (!os2 && hs == 40 && h.compression == Compression::AlphaBitfields)
        h.paletteOffset += 16;

    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        Invalid();
    switch (h.compression) {
    case Compression::Rgb:
        if (h.bitCount != 1 && h.bitCount != 2 && h.bitCount != 4 && h.bitCount != 8 &&
            h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32)
            Invalid();
        break;
    case Compression::Rle8:
    case Compression::Rle4:
        if (h.bitCount != (h.compression == Compression::Rle8 ? 8u : 4u) || h.height < 0)
            Invalid(); // RLE bitmaps are bottom-up only
        break;
    case Compression::Bitfields:
    case Compression::AlphaBitfields:
        if (h.bitCount != 16 && h.bitCount != 32)
            Invalid();
        break;
    default:
        Invalid(); // embedded JPEG or PNG, or unknown
    }
    return h;
}

bool IsRle(const Header& h)
{
    return h.compression == Compression::Rle4 || h.compression == Compression::Rle8;
}

using Palette = std::vector<std::array<std::uint8_t, 3>>; // b, g, r

// The palette entries the header declares: all that its depth can index
// when it gives no count.
std::uint64_t DeclaredColors(const Header& h)
{
    return h.colorsUsed == 0 ? std::uint64_t(1) << h.bitCount : h.colorsUsed;
}

Palette ReadPalette(const Bytes& b, const Header& h)
{
    Palette palette;
    if (h.bitCount > 8)
        return palette;
    const std::uint64_t full = std::uint64_t(1) << h.bitCount;
    const std::uint64_t declared = DeclaredColors(h);
    // Entries past what the pixels can index are never used, nor read; the
    // declared table must still fit in the file.
    if (h.paletteOffset > b.FileSize() ||
        declared * std::uint64_t(h.paletteEntrySize) > b.FileSize() - h.paletteOffset)
        Invalid();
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

// Where RLE data never reaches, a bitmap shows palette colour 0.
void FillWithFirstColor(Bitmap& out, const Palette& palette)
{
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x)
            PutIndex(out.ScanLine(y) + 3 * x, palette, 0);
}

// How the pixels of one uncompressed row are stored.
class RowFormat {
public:
    RowFormat(const Header& h, const Palette& palette)
        : bits_(h.bitCount), palette_(palette), red_(Mask(h, 0)), green_(Mask(h, 1)),
          blue_(Mask(h, 2))
    {
    }

    std::uint64_t Stride(std::int64_t width) const
    {
        return ((std::uint64_t(width) * bits_ + 31) / 32) * 4;
    }

    // Converts the pixels column(0), column(1) ... column(n - 1) of a stored
    // row into n blue, green, red pixels.
    template <class Column>
    void Convert(const unsigned char* src, int n, Column column, std::uint8_t* dst) const
    {
        switch (bits_) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const unsigned perByte = 8 / bits_;
            const unsigned mask = (1u << bits_) - 1;
            for (int i = 0; i < n; ++i) {
                const int x = column(i);
                const unsigned byte = src[x / int(perByte)];
                const unsigned shift = 8 - bits_ * (unsigned(x) % perByte + 1);
                PutIndex(dst + 3 * i, palette_, (byte >> shift) & mask);
            }
            break;
        }
        case 24:
            for (int i = 0; i < n; ++i)
                std::memcpy(dst + 3 * i, src + 3 * column(i), 3);
            break;
        case 16:
            for (int i = 0; i < n; ++i) {
                const unsigned char* p = src + 2 * column(i);
                const std::uint32_t v = std::uint32_t(p[0] | p[1] << 8);
                dst[3 * i] = blue_(v), dst[3 * i + 1] = green_(v), dst[3 * i + 2] = red_(v);
            }
            break;
        case 32:
            for (int i = 0; i < n; ++i) {
                const unsigned char* p = src + 4 * column(i);
                const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                        std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
                dst[3 * i] = blue_(v), dst[3 * i + 1] = green_(v), dst[3 * i + 2] = red_(v);
            }
            break;
        }
    }

    // A whole row, stored as the picture keeps it: 24-bit rows are copied.
    void ConvertAll(const unsigned char* src, int width, std::uint8_t* dst) const
    {
        if (bits_ == 24)
            std::memcpy(dst, src, std::size_t(width) * 3);
        else
            Convert(
                src, width, [](int i) { return i; }, dst);
    }

private:
    static std::uint32_t Mask(const Header& h, int channel)
    {
        if (h.hasMasks)
            return h.masks[std::size_t(channel)];
        static constexpr std::uint32_t k16[] = {0x7c00, 0x03e0, 0x001f};
        static constexpr std::uint32_t k32[] = {0xff0000, 0xff00, 0xff};
        return h.bitCount == 16 ? k16[channel] : k32[channel];
    }

    unsigned bits_;
    const Palette& palette_;
    Channel red_, green_, blue_;
};

void DecodeUncompressed(const Bytes& b, const Header& h, const Palette& palette, Bitmap& out)
{
    const int w = out.Width();
    const int hgt = out.Height();
    const RowFormat format(h, palette);
    const std::uint64_t stride = format.Stride(w);
    const unsigned char* pixels = b.At(h.dataOffset, stride * std::uint64_t(hgt));
    const bool topDown = h.height < 0;
    for (int y = 0; y < hgt; ++y)
        format.ConvertAll(pixels + stride * std::uint64_t(topDown ? y : hgt - 1 - y), w,
                          out.ScanLine(y));
}

// The most RLE data a picture can use: 4 bytes a pixel (a delta of one
// pixel is the longest way to reach one), an end-of-line code a row and the
// end-of-bitmap code. Whatever a file holds beyond is never read.
std::uint64_t RleBound(std::int64_t width, std::int64_t height)
{
    return 4 * std::uint64_t(width) * std::uint64_t(height) + 2 * std::uint64_t(height) + 2;
}

// RLE4 and RLE8. Pixels the data never reaches (skipped by a delta, or after
// an early end) take palette colour 0; runs past a row's end are cut off;
// data that ends in the middle of a code is an error. The data ends with the
// file or at RleBound.
// `put(x, y, index)` stores a pixel, y from the top; the caller has filled
// the bitmap with palette colour 0 (FillWithFirstColor) before. False when
// `stop` was set before the end.
template <class Put>
bool DecodeRle(const Bytes& b, const Header& h, int w, int hgt, const std::atomic<bool>* stop,
               Put put)
{
    const bool four = h.compression == Compression::Rle4;
    std::uint64_t pos = h.dataOffset;
    b.At(pos, 0);
    const std::uint64_t end = std::min(b.Size(), pos + RleBound(w, hgt));
    auto take = [&](std::uint64_t n) {
        if (n > end - pos)
            Invalid();
        const unsigned char* p = b.At(pos, n);
        pos += n;
        return p;
    };
    std::int64_t x = 0, row = 0; // row 0 is the bottom one
    auto next = [&](unsigned index) {
        if (x < w && row < hgt)
            put(int(x), int(hgt - 1 - row), index);
        ++x;
    };
    for (std::uint32_t codes = 1; row < hgt; ++codes) {
        if (pos >= end)
            break; // the data ends without its end marker: the rest keeps colour 0
        if (codes % 65536 == 0 && StopRequested(stop))
            return false;
        const unsigned char* code = take(2);
        const unsigned count = code[0];
        const unsigned value = code[1];
        if (count > 0) {
            for (unsigned i = 0; i < count && x < w; ++i)
                next(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of bitmap
            return true;
        case 2: { // delta
            const unsigned char* d = take(2);
            x += d[0];
            row += d[1];
            break;
        }
        default: { // a literal run of `value` pixels, padded to a 16-bit boundary
            const std::uint64_t bytes = four ? (value + 1) / 2 : value;
            const unsigned char* lit = take(bytes);
            for (unsigned i = 0; i < value; ++i)
                next(four ? (i % 2 == 0 ? lit[i / 2] >> 4 : lit[i / 2] & 15) : lit[i]);
            if (bytes % 2 != 0 && pos < end)
                ++pos;
            break;
        }
        }
    }
    return true;
}

std::int64_t HeightOf(const Header& h)
{
    return h.height < 0 ? -h.height : h.height;
}

// The picture's size has been checked (CheckPictureSize).
void DecodeBmp(const Bytes& b, const Header& h, const Palette& palette, Bitmap& out)
{
    out.SetSizeForOverwrite(int(h.width), int(HeightOf(h)));
    const PageFaultAhead faultAhead(out.ScanLine(0),
                                    std::size_t(out.BytesPerLine()) * std::size_t(out.Height()));
    if (IsRle(h)) {
        FillWithFirstColor(out, palette);
        DecodeRle(b, h, out.Width(), out.Height(), nullptr, [&](int x, int y, unsigned index) {
            PutIndex(out.ScanLine(y) + 3 * x, palette, index);
        });
    } else
        DecodeUncompressed(b, h, palette, out);
}

// A bitmap's bytes, a file's or in memory, and the name its errors give.
struct BmpSource {
    ByteSource bytes;
    const std::string& name;
};

// Exactly n bytes from offset on; false where the data ends before them. A
// read error cannot open the file.
bool ReadExactly(const BmpSource& source, std::uint64_t offset, void* to, std::size_t n)
{
    const long long got = source.bytes.ReadUpTo(offset, static_cast<unsigned char*>(to), n);
    if (got < 0)
        throw PictureError(CannotOpenFile(source.name) + ". " + std::strerror(errno));
    return std::size_t(got) == n;
}

// A bitmap's head: its headers, bit masks and every palette entry its
// pixels can index all lie in its first 64 KiB.
struct BmpHead {
    std::vector<unsigned char> data;
    std::uint64_t fileSize = 0;
    Header header;
    Palette palette;
};

BmpHead ReadBmpHead(const BmpSource& source)
{
    constexpr std::uint64_t kHead = 64 * 1024;
    BmpHead head;
    head.fileSize = source.bytes.Size();
    head.data.resize(std::size_t(std::min(head.fileSize, kHead)));
    if (!ReadExactly(source, 0, head.data.data(), head.data.size()))
        Invalid();
    const Bytes b({head.data.data(), head.data.size(), 0}, {}, head.fileSize);
    head.header = ReadHeader(b);
    head.palette = ReadPalette(b, head.header);
    CheckPictureSize(head.header.width, HeightOf(head.header));
    return head;
}

// How much pixel data the picture can use from its offset on: all of its
// rows, or RLE data up to RleBound or the file's end. A file too short for
// its rows is truncated.
std::uint64_t PixelDataSize(const BmpHead& head)
{
    const Header& h = head.header;
    if (h.dataOffset > head.fileSize)
        Invalid();
    const std::uint64_t inFile = head.fileSize - h.dataOffset;
    if (IsRle(h))
        return std::min(inFile, RleBound(h.width, HeightOf(h)));
    const std::uint64_t rows =
        RowFormat(h, head.palette).Stride(h.width) * std::uint64_t(HeightOf(h));
    if (rows > inFile)
        Invalid(); // truncated
    return rows;
}

// The pixel data of a bitmap file, PixelDataSize of it, so that neither
// memory nor time grows with what a file holds beyond. Read in steps, with
// a look at `stop` between them: nothing when it was set.
struct PixelData {
    PictureMemory data;
    std::uint64_t size = 0;
};

std::optional<PixelData> ReadPixelData(const BmpSource& source, const BmpHead& head,
                                       const std::atomic<bool>* stop)
{
    const Header& h = head.header;
    PixelData pixels;
    pixels.size = PixelDataSize(head);
    if (pixels.size == 0)
        return pixels;
    pixels.data = AllocatePictureMemory(std::size_t(pixels.size));
    if (!pixels.data)
        throw PictureError("Out of memory reading a file of " + std::to_string(pixels.size) +
                           " bytes");
    constexpr std::uint64_t kStep = 8 << 20;
    for (std::uint64_t done = 0; done < pixels.size; done += kStep) {
        if (StopRequested(stop))
            return std::nullopt;
        const std::size_t n = std::size_t(std::min(kStep, pixels.size - done));
        if (!ReadExactly(source, h.dataOffset + done, pixels.data.get() + done, n))
            Invalid(); // the file shrank
    }
    return pixels;
}

Bytes PartsOf(const BmpHead& head, const PixelData& pixels)
{
    return Bytes({head.data.data(), head.data.size(), 0},
                 {pixels.data.get(), pixels.size, head.header.dataOffset}, head.fileSize);
}

} // namespace

namespace {

// The picture, read as far as it can use: its head and its pixel data.
void ReadBmpFrom(const BmpSource& source, Bitmap& out)
{
    const BmpHead head = ReadBmpHead(source);
    const std::optional<PixelData> pixels = ReadPixelData(source, head, nullptr);
    DecodeBmp(PartsOf(head, *pixels), head.header, head.palette, out);
}

} // namespace

void ReadBmp(const unsigned char* data, std::size_t size, Bitmap& out)
{
    static const std::string kInMemory; // no file to name
    ReadBmpFrom({ByteSource::InMemory(data, size), kInMemory}, out);
}

void ReadBmpFile(const std::string& fileName, Bitmap& out)
{
    const FilePtr file = OpenInputFile(fileName);
    ReadBmpFrom({ByteSource::OfFile(file.get(), fileName), fileName}, out);
}

namespace {

// What fits side x side with the picture's aspect; never upward.
std::pair<int, int> FitInside(std::int64_t w, std::int64_t h, int side)
{
    if (w <= side && h <= side)
        return {int(w), int(h)};
    if (w >= h)
        return {side, int(std::max<std::int64_t>(1, (h * side + w / 2) / w))};
    return {int(std::max<std::int64_t>(1, (w * side + h / 2) / h)), side};
}

// The stored pixel nearest to the middle of preview pixel i of n.
int NearestSource(int i, int n, std::int64_t size)
{
    return int((2 * std::int64_t(i) + 1) * size / (2 * std::int64_t(n)));
}

} // namespace

bool ReadBmpPreview(std::FILE* file, const std::string& fileName, int side, Bitmap& out,
                    const std::atomic<bool>* stop)
{
    const BmpSource source{ByteSource::OfFile(file, fileName), fileName};
    const BmpHead head = ReadBmpHead(source); // what cannot be opened gets no preview
    const Header& h = head.header;
    const Palette& palette = head.palette;
    const std::int64_t width = h.width, height = HeightOf(h);
    const auto [pw, ph] = FitInside(width, height, side);
    out.SetSizeForOverwrite(pw, ph);
    std::vector<int> columns(static_cast<std::size_t>(pw));
    for (int i = 0; i < pw; ++i)
        columns[std::size_t(i)] = NearestSource(i, pw, width);

    if (IsRle(h)) {
        const std::optional<PixelData> pixels = ReadPixelData(source, head, stop);
        if (!pixels)
            return false;
        std::vector<int> previewColumn(std::size_t(width), -1), previewRow(std::size_t(height), -1);
        for (int i = 0; i < pw; ++i)
            previewColumn[std::size_t(columns[std::size_t(i)])] = i;
        for (int j = 0; j < ph; ++j)
            previewRow[std::size_t(NearestSource(j, ph, height))] = j;
        FillWithFirstColor(out, palette);
        return DecodeRle(PartsOf(head, *pixels), h, int(width), int(height), stop,
                         [&](int x, int y, unsigned index) {
                             const int i = previewColumn[std::size_t(x)],
                                       j = previewRow[std::size_t(y)];
                             if (i >= 0 && j >= 0)
                                 PutIndex(out.ScanLine(j) + 3 * i, palette, index);
                         });
    }

    PixelDataSize(head); // a truncated file has no preview, as it cannot be opened
    const RowFormat format(h, palette);
    const std::uint64_t stride = format.Stride(width);
    std::vector<unsigned char> row(static_cast<std::size_t>(stride));
    for (int j = 0; j < ph; ++j) {
        if (StopRequested(stop))
            return false;
        const std::int64_t y = NearestSource(j, ph, height);
        const std::int64_t stored = h.height < 0 ? y : height - 1 - y;
        if (!ReadExactly(source, h.dataOffset + stride * std::uint64_t(stored), row.data(),
                         row.size()))
            Invalid();
        format.Convert(
            row.data(), pw, [&](int i) { return columns[std::size_t(i)]; }, out.ScanLine(j));
    }
    return true;
}

bool ReadBmpPreview(const std::string& fileName, int side, Bitmap& out,
                    const std::atomic<bool>* stop)
{
    const FilePtr file = OpenInputFile(fileName);
    return ReadBmpPreview(file.get(), fileName, side, out, stop);
}

} // namespace vireska
