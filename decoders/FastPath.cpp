/*
 * Keeps one process-wide counter for each Fallback reason. A fast path that gives up returns
 * LeftToLibjpeg(reason), which counts the reason and builds the outcome in one step, so the two
 * agree. LeftToLibjpegCounts reads the counters back, and FallbackName turns a reason into text.
 * The counters are atomic, so decoders on several threads may report at once without a lock.
 */
#include "decoders/FastPath.h"

#include <array>
#include <atomic>

namespace vireska {

namespace {

// Rests on AskedForLibjpeg being the last enumerator and on the values running from 0 without
// gaps; a reason added after it would index past the array.
constexpr std::size_t kReasons = std::size_t(Fallback::AskedForLibjpeg) + 1;
// Starts at zero and is not reset here, so the effect of one decode is the difference between the
// counts before and after it.
std::array<std::atomic<std::uint64_t>, kReasons> counts{};

} // namespace

// The switch has no default label, so a compiler that warns of unhandled enumerators can point out
// a reason added without a name. The strings are literals: they stay valid and are not to be
// freed.
const char* FallbackName(Fallback reason)
{
    switch (reason) {
    case Fallback::None:
        return "None";
    case Fallback::NotAJpegStart:
        return "NotAJpegStart";
    case Fallback::OtherFrameKind:
        return "OtherFrameKind";
    case Fallback::BadRestartInterval:
        return "BadRestartInterval";
    case Fallback::ScanBeforeFrame:
        return "ScanBeforeFrame";
    case Fallback::UnexpectedMarker:
        return "UnexpectedMarker";
    case Fallback::BadSegmentLength:
        return "BadSegmentLength";
    case Fallback::NoMarker:
        return "NoMarker";
    case Fallback::SecondFrame:
        return "SecondFrame";
    case Fallback::FrameRefused:
        return "FrameRefused";
    case Fallback::Not8Bit:
        return "Not8Bit";
    case Fallback::NotOneOrThreeComponents:
        return "NotOneOrThreeComponents";
    case Fallback::BadQuantTableNumber:
        return "BadQuantTableNumber";
    case Fallback::RepeatedComponentId:
        return "RepeatedComponentId";
    case Fallback::OtherSampling:
        return "OtherSampling";
    case Fallback::FourByFourIdct:
        return "FourByFourIdct";
    case Fallback::PreviewLargerThanAnEighth:
        return "PreviewLargerThanAnEighth";
    case Fallback::BadHuffmanTable:
        return "BadHuffmanTable";
    case Fallback::DcSymbolOver15:
        return "DcSymbolOver15";
    case Fallback::HuffmanCodesDoNotFit:
        return "HuffmanCodesDoNotFit";
    case Fallback::BadQuantTable:
        return "BadQuantTable";
    case Fallback::BadAcTable:
        return "BadAcTable";
    case Fallback::AcThePreviewShows:
        return "AcThePreviewShows";
    case Fallback::DcRefinementBeforeTheDc:
        return "DcRefinementBeforeTheDc";
    case Fallback::DcRefinementBeforeEveryDc:
        return "DcRefinementBeforeEveryDc";
    case Fallback::DcTwiceOrWithoutTable:
        return "DcTwiceOrWithoutTable";
    case Fallback::BadScanHeader:
        return "BadScanHeader";
    case Fallback::ScanComponentOutOfOrder:
        return "ScanComponentOutOfOrder";
    case Fallback::NoQuantTableAtFirstScan:
        return "NoQuantTableAtFirstScan";
    case Fallback::ProgressionRefused:
        return "ProgressionRefused";
    case Fallback::ScanLongerThanItsBlocks:
        return "ScanLongerThanItsBlocks";
    case Fallback::DcBeyondCoefficients:
        return "DcBeyondCoefficients";
    case Fallback::RestartOutOfSequence:
        return "RestartOutOfSequence";
    case Fallback::DataTheBlocksDidNotUse:
        return "DataTheBlocksDidNotUse";
    case Fallback::MarkersMissing:
        return "MarkersMissing";
    case Fallback::TroubleInABand:
        return "TroubleInABand";
    case Fallback::NoFrameHeader:
        return "NoFrameHeader";
    case Fallback::ProgressiveOrArithmetic:
        return "ProgressiveOrArithmetic";
    case Fallback::NotEveryComponentInTheFirstScan:
        return "NotEveryComponentInTheFirstScan";
    case Fallback::NoMemoryForBands:
        return "NoMemoryForBands";
    case Fallback::NoHelperThread:
        return "NoHelperThread";
    case Fallback::TooFewMcuRows:
        return "TooFewMcuRows";
    case Fallback::TooLittleData:
        return "TooLittleData";
    case Fallback::NoBandLeftForHelpers:
        return "NoBandLeftForHelpers";
    case Fallback::OneCore:
        return "OneCore";
    case Fallback::MarkersNotForBands:
        return "MarkersNotForBands";
    case Fallback::TableMissing:
        return "TableMissing";
    case Fallback::NoEndOfPictureAfterTheData:
        return "NoEndOfPictureAfterTheData";
    case Fallback::UncleanCodeInTheData:
        return "UncleanCodeInTheData";
    case Fallback::ShortData:
        return "ShortData";
    case Fallback::AskedForLibjpeg:
        return "AskedForLibjpeg";
    }
    // Reached only by a value that is no enumerator, such as a number cast to Fallback.
    return "?";
}

FastPathOutcome LeftToLibjpeg(Fallback reason)
{
    // Relaxed order is enough: the addition is atomic, so none is lost, and no other data is
    // published through the counter.
    counts[std::size_t(reason)].fetch_add(1, std::memory_order_relaxed);
    return {FastPathResult::LeftToLibjpeg, reason};
}

// Reasons with a count of zero are left out of the map. The counters are loaded one after another
// while other threads may still add, so the result need not match any single moment.
std::map<Fallback, std::uint64_t> LeftToLibjpegCounts()
{
    std::map<Fallback, std::uint64_t> given;
    for (std::size_t i = 0; i < kReasons; ++i)
        if (const std::uint64_t n = counts[i].load(std::memory_order_relaxed))
            given[Fallback(i)] = n;
    return given;
}

} // namespace vireska
