#include "decoders/JpegDcPreview.h"

#include "decoders/JpegFrame.h"
#include "decoders/JpegHuffman.h"
#include "decoders/JpegMarkers.h"
#include "decoders/JpegSegments.h"
#include "decoders/JpegStream.h"
#include "decoders/StopFlag.h"
#include "picture/Bitmap.h"
#include "picture/PictureError.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace vireska {

namespace {

// The way out of the decoding below for a file it leaves to libjpeg, with
// why; the stream's own end the data's end and a stop.
struct LeaveToLibjpeg {
    Fallback reason;
};
using EndOfData = JpegStream::EndOfData;
using Stopped = JpegStream::Stopped;

// A component as the DC preview keeps it: the frame's facts, the sample of
// each block's DC, and its state through the scans.
struct Component : JpegFrame::Component {
    int storedWide = 0;                // blocks a row, whole MCUs
    std::vector<std::uint8_t> samples; // a block's DC as a sample
    bool hasDc = false, quantLatched = false;
    // libjpeg scales this component up by its inverse DCT (2 x 2 samples a
    // block), not by upsampling: subsampled by 2 both ways.
    bool twoByTwo = false;
    int quantDc = 0, dcTable = 0;
    std::int64_t predictor = 0;
};

// libjpeg's YCbCr to RGB conversion (jdcolor.c), in its fixed point.
struct YccTables {
    std::array<int, 256> crR{}, cbB{}, crG{}, cbG{};
    YccTables()
    {
        constexpr int kBits = 16;
        constexpr std::int64_t kHalf = std::int64_t(1) << (kBits - 1);
        auto fix = [](double x) { return std::int64_t(x * (1 << kBits) + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const std::int64_t x = i - 128;
            crR[std::size_t(i)] = int((fix(1.40200) * x + kHalf) >> kBits);
            cbB[std::size_t(i)] = int((fix(1.77200) * x + kHalf) >> kBits);
            crG[std::size_t(i)] = int(-fix(0.71414) * x);
            cbG[std::size_t(i)] = int(-fix(0.34414) * x + kHalf);
        }
    }
};

std::uint8_t Clamp(std::int64_t v)
{
    return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255));
}

// libjpeg's range limit after an inverse DCT: clamped within +-512, the
// rest wrapped, as its table does.
std::uint8_t RangeLimit(int value)
{
    const int index = value & 1023;
    return std::uint8_t(index < 128   ? index + 128
                        : index < 512 ? 255
                        : index < 896 ? 0
                                      : index - 896);
}

// What libjpeg-turbo's 2 x 2 inverse DCT makes of a block with only its DC,
// in its SIMD code (jidctred-sse2.asm, which the x86-64 builds use): the
// product in 16 bits, shifted in 32, the sample clamped where the C code's
// table would wrap. Within a sample's range both give the same.
std::uint8_t TwoByTwoDc(std::int64_t coefficient, int quant)
{
    const std::int16_t product = std::int16_t(coefficient * quant);
    const std::uint32_t shifted = std::uint32_t(std::int32_t(product) * 4) << 15;
    const std::int32_t descaled = std::int32_t(shifted + (std::uint32_t(1) << 19)) >> 20;
    return std::uint8_t(std::clamp(descaled, -128, 127) + 128);
}

// The preview from the samples kept, one pixel a block of the largest
// sampling (libjpeg's 1/8 scale), subsampled chroma replicated: libjpeg's
// colour conversion, or none for RGB.
void ConvertToBgr(const std::vector<Component>& components, int width, int height, int maxH,
                  int maxV, bool rgb, Bitmap& out)
{
    static const YccTables ycc;
    const int outWide = (width + 7) / 8, outHigh = (height + 7) / 8;
    out.SetSizeForOverwrite(outWide, outHigh);
    // Where each column and row of the output is in each component.
    std::vector<std::vector<std::size_t>> columns, rows;
    for (const Component& c : components) {
        std::vector<std::size_t>& column = columns.emplace_back(std::size_t(outWide));
        std::vector<std::size_t>& row = rows.emplace_back(std::size_t(outHigh));
        for (int x = 0; x < outWide; ++x)
            column[std::size_t(x)] = std::size_t(x * c.h / maxH);
        for (int y = 0; y < outHigh; ++y)
            row[std::size_t(y)] = std::size_t(y * c.v / maxV) * std::size_t(c.storedWide);
    }
    auto sample = [&](std::size_t c, int x, int y) {
        return components[c].samples[rows[c][std::size_t(y)] + columns[c][std::size_t(x)]];
    };
    for (int y = 0; y < outHigh; ++y) {
        std::uint8_t* pixel = out.ScanLine(y);
        for (int x = 0; x < outWide; ++x, pixel += 3) {
            const int luma = sample(0, x, y); // or red
            if (components.size() == 1) {
                pixel[0] = pixel[1] = pixel[2] = std::uint8_t(luma);
                continue;
            }
            if (rgb) {
                pixel[0] = sample(2, x, y);
                pixel[1] = sample(1, x, y);
                pixel[2] = std::uint8_t(luma);
                continue;
            }
            const std::size_t cb = sample(1, x, y), cr = sample(2, x, y);
            pixel[0] = Clamp(luma + ycc.cbB[cb]);
            pixel[1] = Clamp(luma + ((std::int64_t(ycc.cbG[cb]) + ycc.crG[cr]) >> 16));
            pixel[2] = Clamp(luma + ycc.crR[cr]);
        }
    }
}

// Decodes a progressive file's DC-first scans, keeping a sample a block,
// until every component has its DC: the segments in their order (read by the
// stream layer's readers, JpegSegments.h), what it takes of a frame and of a
// scan's place in the progression, and the DC decoding. Throws
// LeaveToLibjpeg for anything it does not take, and the stream's EndOfData
// and Stopped.
class DcPreviewDecoder {
public:
    DcPreviewDecoder(JpegStream& bytes, int side, const std::atomic<bool>* stop)
        : bytes_(bytes), side_(side), stop_(stop)
    {
    }

    // The markers in order, each segment read as it comes, up to the scan
    // after which every component has its DC; then the preview into `out`.
    FastPathOutcome Run(Bitmap& out)
    {
        // As libjpeg, the very first two bytes, no fill byte before them.
        if (bytes_.Next() != jpeg::kMarkerByte || bytes_.Next() != jpeg::kSoi)
            throw LeaveToLibjpeg{Fallback::NotAJpegStart};
        for (;;) {
            const unsigned marker = pending_ ? std::exchange(pending_, 0) : NextMarker();
            if (marker == jpeg::kSof2) {
                ReadFrame();
            } else if (jpeg::IsFrame(marker)) {
                throw LeaveToLibjpeg{Fallback::OtherFrameKind};
            } else if (marker == jpeg::kDht) {
                Take(ReadHuffmanTables(bytes_, tables_));
            } else if (marker == jpeg::kDqt) {
                Take(ReadQuantTables(bytes_, tables_));
            } else if (marker == jpeg::kDri) {
                Take(ReadRestartInterval(bytes_, restartInterval_));
            } else if (marker == jpeg::kSos) {
                if (components_.empty())
                    throw LeaveToLibjpeg{Fallback::ScanBeforeFrame};
                if (!ReadScan())
                    return FastPathStopped();
                if (std::all_of(components_.begin(), components_.end(),
                                [](const Component& c) { return c.hasDc; })) {
                    ConvertToBgr(components_, frame_.width, frame_.height, frame_.maxH, frame_.maxV,
                                 rgb_, out);
                    return FastPathDone();
                }
            } else if (marker == jpeg::kEoi) {
                throw EndOfData{}; // the picture ended before every DC came
            } else if (marker == jpeg::kApp0 || marker == jpeg::kApp14) {
                Take(ReadColourMarker(bytes_, marker, colours_));
            } else if ((marker > jpeg::kApp0 && marker <= jpeg::kApp15) || marker == jpeg::kCom) {
                bytes_.Skip(Length());
            } else {
                throw LeaveToLibjpeg{Fallback::UnexpectedMarker};
            }
        }
    }

private:
    // Carries on where a segment was taken, else leaves the file to libjpeg.
    static void Take(Fallback reason)
    {
        if (reason != Fallback::None)
            throw LeaveToLibjpeg{reason};
    }
    // A segment's length, without its own two bytes.
    unsigned Length()
    {
        unsigned n = 0;
        Take(ReadSegmentLength(bytes_, n));
        return n;
    }
    unsigned NextMarker()
    {
        const unsigned marker = bytes_.NextMarker();
        if (marker == 0)
            throw LeaveToLibjpeg{Fallback::NoMarker};
        return marker;
    }

    // The frame, and what each component keeps: a sample a block.
    void ReadFrame()
    {
        if (!components_.empty())
            throw LeaveToLibjpeg{Fallback::SecondFrame};
        std::optional<JpegFrame> frame = ReadJpegFrame(bytes_);
        if (!frame)
            throw LeaveToLibjpeg{Fallback::FrameRefused};
        CheckFrame(*frame);
        frame_ = std::move(*frame);
        for (const JpegFrame::Component& f : frame_.components) {
            Component& c = components_.emplace_back();
            static_cast<JpegFrame::Component&>(c) = f;
            c.twoByTwo = IdctSize(frame_, f) == 2;
            c.storedWide = frame_.mcusWide * c.h;
            // What a zero coefficient shows, for blocks the data never reaches.
            c.samples.assign(std::size_t(c.storedWide) * std::size_t(frame_.mcusHigh * c.v),
                             RangeLimit(0));
            blocks_ += std::int64_t(c.samples.size());
        }
    }

    // What this decoder takes of a frame libjpeg would take.
    void CheckFrame(const JpegFrame& frame) const
    {
        if (frame.precision != 8)
            throw LeaveToLibjpeg{Fallback::Not8Bit};
        if (frame.components.size() != 1 && frame.components.size() != 3)
            throw LeaveToLibjpeg{Fallback::NotOneOrThreeComponents};
        for (std::size_t i = 0; i < frame.components.size(); ++i) {
            const JpegFrame::Component& c = frame.components[i];
            if (c.quantTable > 3)
                throw LeaveToLibjpeg{Fallback::BadQuantTableNumber};
            for (std::size_t k = 0; k < i; ++k)
                if (frame.components[k].id == c.id)
                    throw LeaveToLibjpeg{Fallback::RepeatedComponentId};
            if (frame.maxH % c.h != 0 || frame.maxV % c.v != 0)
                throw LeaveToLibjpeg{Fallback::OtherSampling};
            if (IdctSize(frame, c) > 2)
                throw LeaveToLibjpeg{Fallback::FourByFourIdct};
        }
        CheckPictureSize(frame.width, frame.height);
        if ((std::int64_t(std::max(frame.width, frame.height)) + 7) / 8 < side_)
            throw LeaveToLibjpeg{Fallback::PreviewLargerThanAnEighth};
    }

    // libjpeg's choice of inverse DCT size at 1/8 (jdmaster.c): up by 2
    // while the sampling is a further 2 below the largest both ways.
    static int IdctSize(const JpegFrame& frame, const JpegFrame::Component& c)
    {
        int size = 1;
        while (size < 8 && frame.maxH % (c.h * size * 2) == 0 && frame.maxV % (c.v * size * 2) == 0)
            size *= 2;
        return size;
    }

    // libjpeg's choice of colour space, made when the first scan starts
    // (markers between the frame and it count): JFIF means YCbCr, else an
    // Adobe marker's transform says, else the ids R, G, B mean RGB.
    void ChooseColours()
    {
        if (components_.size() != 3)
            return;
        const bool rgbIds =
            components_[0].id == 'R' && components_[1].id == 'G' && components_[2].id == 'B';
        rgb_ = !colours_.jfif && (colours_.adobe ? colours_.adobeTransform == 0 : rgbIds);
    }

    // A scan: the first of its components' DC is decoded, any other is
    // skipped. What libjpeg would refuse is left to it. False when stopped.
    bool ReadScan()
    {
        JpegScanHeader scan;
        Take(ReadScanHeader(bytes_, frame_.components, scan));
        Take(CheckProgression(scan));
        std::vector<Component*> inScan;
        for (const std::size_t k : scan.components)
            inScan.push_back(&components_[k]);
        if (!scanSeen_)
            ChooseColours();
        scanSeen_ = true;
        LatchQuantTables(inScan);
        // Every scan here comes before the preview is made, and libjpeg's
        // shows what they all gave: the AC coefficients of a component its
        // 2 x 2 inverse DCT scales, and a DC's refined bits, are not decoded
        // here.
        if (scan.ss != 0) {
            for (const unsigned tables : scan.tables)
                if ((tables & 15) > 3 || !tables_.ac[tables & 15])
                    throw LeaveToLibjpeg{Fallback::BadAcTable};
            if (inScan[0]->twoByTwo)
                throw LeaveToLibjpeg{Fallback::AcThePreviewShows};
            SkipScanData();
            return true;
        }
        if (scan.ah != 0) {
            for (const Component* c : inScan)
                if (!c->hasDc)
                    throw LeaveToLibjpeg{Fallback::DcRefinementBeforeTheDc};
            throw LeaveToLibjpeg{Fallback::DcRefinementBeforeEveryDc};
        }
        for (std::size_t i = 0; i < inScan.size(); ++i) {
            Component& c = *inScan[i];
            const unsigned table = scan.tables[i] >> 4;
            if (c.hasDc || table > 3 || !tables_.dc[table].defined)
                throw LeaveToLibjpeg{Fallback::DcTwiceOrWithoutTable};
            c.dcTable = int(table);
            c.predictor = 0;
        }
        if (!DecodeDcScan(inScan, int(scan.al)))
            return false;
        for (Component* c : inScan)
            c->hasDc = true;
        return true;
    }

    // Each component's quantisation table is latched at its first scan of
    // any kind, as libjpeg does.
    void LatchQuantTables(const std::vector<Component*>& inScan)
    {
        for (Component* c : inScan)
            if (!c->quantLatched) {
                if (tables_.quantDc[std::size_t(c->quantTable)] < 0)
                    throw LeaveToLibjpeg{Fallback::NoQuantTableAtFirstScan};
                c->quantDc = tables_.quantDc[std::size_t(c->quantTable)];
                c->quantLatched = true;
            }
    }

    // Past a scan not decoded here, to the marker after it. No coding of its
    // blocks takes more than jpeg::kMaxBlockBytes a block, and a restart
    // marker an MCU: more is not a picture's, and libjpeg decides what it is.
    void SkipScanData()
    {
        const std::int64_t limit = blocks_ * std::int64_t(jpeg::kMaxBlockBytes + 2) + 4096;
        for (std::int64_t read = 0;; ++read) {
            if (read > limit)
                throw LeaveToLibjpeg{Fallback::ScanLongerThanItsBlocks};
            unsigned marker = 0;
            if (bytes_.NextDataByte(marker) < 0 && !jpeg::IsRestart(marker)) {
                pending_ = marker;
                return;
            }
        }
    }

    // One block's DC: its difference added to the component's predictor,
    // kept as the sample libjpeg's 1 x 1 inverse DCT makes of it.
    void DecodeBlock(BitReader& bits, Component& c, int al, int bx, int by)
    {
        const int size = DecodeSymbol(bits, tables_.dc[std::size_t(c.dcTable)]);
        c.predictor += size > 0 ? ExtendDc(bits.Get(size), size) : 0;
        if (c.predictor > 32767 || c.predictor < -32768)
            throw LeaveToLibjpeg{Fallback::DcBeyondCoefficients};
        // The coefficient is a JCOEF; dequantised, descaled by 8, centred.
        const std::int64_t coefficient = std::int16_t(c.predictor * (std::int64_t(1) << al));
        c.samples[std::size_t(by) * std::size_t(c.storedWide) + std::size_t(bx)] =
            c.twoByTwo ? TwoByTwoDc(coefficient, c.quantDc)
                       : RangeLimit(int(((coefficient * c.quantDc + 4) >> 3) & 1023));
    }

    // A DC-first scan's data: each block's DC, MCU by MCU (a lone
    // component's scan goes through its own blocks), restart markers in
    // their places. False when stopped.
    bool DecodeDcScan(const std::vector<Component*>& inScan, int al)
    {
        BitReader bits(bytes_);
        const bool interleaved = inScan.size() > 1;
        // A lone component's scan goes through its own blocks, one an MCU.
        const int wide = interleaved ? frame_.mcusWide : inScan[0]->blocksWide;
        const int high = interleaved ? frame_.mcusHigh : inScan[0]->blocksHigh;
        int restarts = 0;
        for (int my = 0; my < high; ++my) {
            if (StopRequested(stop_))
                return false;
            for (int mx = 0; mx < wide; ++mx) {
                const int mcu = my * wide + mx;
                if (restartInterval_ > 0 && mcu > 0 && mcu % restartInterval_ == 0) {
                    const unsigned marker = UsedUp(bits);
                    if (bits.Ended())
                        throw EndOfData{}; // the file ended inside the scan
                    if (marker != jpeg::kRst0 + unsigned(restarts % 8))
                        throw LeaveToLibjpeg{Fallback::RestartOutOfSequence};
                    ++restarts;
                    for (Component* c : inScan)
                        c->predictor = 0;
                    bits.Restart();
                }
                if (bits.Short())
                    continue; // left as a zero coefficient shows
                if (!interleaved) {
                    DecodeBlock(bits, *inScan[0], al, mx, my);
                    continue;
                }
                for (Component* c : inScan)
                    for (int v = 0; v < c->v; ++v)
                        for (int h = 0; h < c->h; ++h)
                            DecodeBlock(bits, *c, al, mx * c->h + h, my * c->v + v);
            }
        }
        pending_ = UsedUp(bits);
        return true;
    }

    // The marker after a segment's data, which its blocks must have used up.
    static unsigned UsedUp(BitReader& bits)
    {
        const unsigned marker = bits.Marker();
        if (marker == 0)
            throw LeaveToLibjpeg{Fallback::DataTheBlocksDidNotUse};
        return marker;
    }

    JpegStream& bytes_;
    const int side_;
    const std::atomic<bool>* stop_;
    JpegFrame frame_; // once its header is read
    std::vector<Component> components_;
    JpegTables tables_;
    JpegColourMarkers colours_;
    int restartInterval_ = 0;
    bool scanSeen_ = false, rgb_ = false;
    std::int64_t blocks_ = 0; // of every component
    unsigned pending_ = 0;    // a marker read already
};

FastPathOutcome ReadPreview(JpegStream& bytes, int side, Bitmap& out, const std::atomic<bool>* stop)
{
    try {
        DcPreviewDecoder decoder(bytes, side, stop);
        return decoder.Run(out);
    } catch (const LeaveToLibjpeg& e) {
        return LeftToLibjpeg(e.reason);
    } catch (const Stopped&) {
        return FastPathStopped();
    } catch (const EndOfData&) {
        throw PictureError("JPEG file ends before its first complete scan");
    }
}

} // namespace

FastPathOutcome ReadDcPreview(std::FILE* file, int side, Bitmap& out, const std::atomic<bool>* stop)
{
    JpegStream bytes(ByteSource::OfFile(file), 0, stop);
    return ReadPreview(bytes, side, out, stop);
}

FastPathOutcome ReadDcPreview(const unsigned char* data, std::size_t size, int side, Bitmap& out,
                              const std::atomic<bool>* stop)
{
    JpegStream bytes(ByteSource::InMemory(data, size), 0, stop);
    return ReadPreview(bytes, side, out, stop);
}

} // namespace vireska
