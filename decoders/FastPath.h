#pragma once

// How a fast path of the JPEG decoders (the bands at restart markers, the
// sync bands, the DC preview) ended, and why one left a file to libjpeg's decode from the
// start: the reasons are counted, so that the tests and the fuzzer can tell
// why a file fell back, not only that its picture is the serial one.
#include <cstdint>
#include <map>

namespace vireska {

enum class FastPathResult { Done, Stopped, LeftToLibjpeg };

// Why a fast path left a file to libjpeg, each reason with a name of its own.
enum class Fallback {
    None, // not left to libjpeg
    // The DC preview: what it does not take of what libjpeg would take.
    NotAJpegStart,             // the first two bytes are not a start of picture
    OtherFrameKind,            // not progressive Huffman, or arithmetic coding
    BadRestartInterval,        // a restart interval segment of another length
    ScanBeforeFrame,           // a scan before any frame
    UnexpectedMarker,          // DNL, a restart outside a scan, ...
    BadSegmentLength,          // a segment length under 2
    NoMarker,                  // bytes where a marker belongs
    SecondFrame,               // a second frame header
    FrameRefused,              // a frame header libjpeg refuses
    Not8Bit,                   // samples of another precision than 8 bits
    NotOneOrThreeComponents,   // CMYK, say
    BadQuantTableNumber,       // a component's quantisation table over 3
    RepeatedComponentId,       // two of the frame's components with one id
    OtherSampling,             // a sampling that does not divide the largest
    FourByFourIdct,            // a component libjpeg scales by a 4 x 4 inverse DCT at 1/8
    PreviewLargerThanAnEighth, // a preview asked for more than 1/8 of the picture
    BadHuffmanTable,           // a Huffman table segment libjpeg refuses
    DcSymbolOver15,            // a DC difference has at most 15 bits
    HuffmanCodesDoNotFit,      // more codes of a length than the length holds
    BadQuantTable,             // a quantisation table segment libjpeg refuses
    BadAcTable,                // an AC scan's table undefined or refused
    AcThePreviewShows, // an AC scan before the last DC of a component libjpeg's 2 x 2 inverse DCT
                       // scales
    DcRefinementBeforeTheDc,   // a DC refinement of a component without its DC
    DcRefinementBeforeEveryDc, // a DC refinement before the last component's DC, which libjpeg's
                               // preview shows
    DcTwiceOrWithoutTable,     // a component's DC in a second scan, or without its table
    BadScanHeader,             // a scan header of a wrong length or count
    ScanComponentOutOfOrder,   // a scan's component not in the frame, twice, or out of the frame's
                               // order
    NoQuantTableAtFirstScan,   // no table to latch at a component's first scan
    ProgressionRefused,        // progression parameters libjpeg refuses
    ScanLongerThanItsBlocks,   // a scan longer than any coding of its blocks
    DcBeyondCoefficients,      // a DC beyond what a coefficient holds
    RestartOutOfSequence,      // a restart marker out of sequence
    DataTheBlocksDidNotUse,    // data after a segment's blocks
    // The bands.
    MarkersMissing,          // restart markers missing, out of order, or not ending the picture
    TroubleInABand,          // a warning, an error or short data in a band
    NoFrameHeader,           // no frame header before the entropy-coded data
    ProgressiveOrArithmetic, // not sequential Huffman
    NotEveryComponentInTheFirstScan, // one scan a component, or so
    NoMemoryForBands,                // no memory for the bands' buffers
    NoHelperThread,                  // no helper thread could start
    TooFewMcuRows,                   // too few MCU rows for bands
    TooLittleData,                   // too little data to be worth a helper thread
    NoBandLeftForHelpers,       // the calling thread decoded every band before a helper took one
    OneCore,                    // one core: a share's reading would only add work
    MarkersNotForBands,         // restart markers that no band can start at
    TableMissing,               // a Huffman table the scan uses missing or refused
    NoEndOfPictureAfterTheData, // the data ends at another marker than the end of picture
    UncleanCodeInTheData,       // a code in no table where the MCUs lie
    ShortData,                  // the data ends before the picture's last MCU
    // The caller.
    AskedForLibjpeg, // the caller asked for libjpeg's own decode
};

// The reason's name, as the tests and the corpus replays print it.
const char* FallbackName(Fallback reason);

// A fast path Done with a reason did its work the serial way, for it.
struct FastPathOutcome {
    FastPathResult result = FastPathResult::LeftToLibjpeg;
    Fallback reason = Fallback::None;
};

inline FastPathOutcome FastPathDone()
{
    return {FastPathResult::Done, Fallback::None};
}
inline FastPathOutcome FastPathStopped()
{
    return {FastPathResult::Stopped, Fallback::None};
}

// The outcome of leaving a file to libjpeg for `reason`, counted.
FastPathOutcome LeftToLibjpeg(Fallback reason);

// How often each reason was given so far in this process.
std::map<Fallback, std::uint64_t> LeftToLibjpegCounts();

} // namespace vireska
