#pragma once

// What a test cannot check on this system, and why; null where it can.

inline constexpr const char* kWhyNoNamesInBytes =
    "Windows names are UTF-16: none is spelled in bytes that are no UTF-8";
inline constexpr const char* kWhyNotOurLibjpegBlocks =
    "libjpeg is a DLL on Windows: its large blocks are its own malloc's, not ours";
