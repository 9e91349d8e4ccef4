#pragma once

#include <functional>

namespace vireska {

// Told by a decoder, on its own thread, that the picture's rows 0..rows-1
// are final: its size is set and those rows will not change again. Rows
// come in order; a reader may say nothing until it has finished them all.
// It must not throw, and it runs inside the decoding: keep it short.
using RowsDone = std::function<void(int rows)>;

} // namespace vireska
