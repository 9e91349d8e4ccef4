// libjpeg is a DLL on Windows: its calls to its own memory functions stay
// inside it, so its large blocks come from its own malloc and none are ours.
#include "decoders/JpegMemory.h"

namespace vireska {

JpegLargeBlocks JpegLargeBlocksUsed()
{
    return {};
}

} // namespace vireska
