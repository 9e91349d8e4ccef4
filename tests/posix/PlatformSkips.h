#pragma once

// What a test cannot check on this system, and why; null where it can.

// A file name in bytes that are no UTF-8 reaches the file system as it came.
inline constexpr const char* kWhyNoNamesInBytes = nullptr;
// libjpeg's large blocks come from our allocator (JpegMemory.h).
inline constexpr const char* kWhyNotOurLibjpegBlocks = nullptr;
