#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

namespace vireska {

// Memory for picture-sized buffers: rows can start on 32-byte boundaries,
// and large buffers ask for huge pages. Contents are not initialised.
struct ReleasePictureMemory {
    void operator()(std::uint8_t* p) const;
};
using PictureMemory = std::unique_ptr<std::uint8_t[], ReleasePictureMemory>;

// Whether a buffer of this size goes on huge pages (and is faulted in ahead).
bool IsHugePageSize(std::size_t bytes);

// Null when the memory cannot be had.
PictureMemory AllocatePictureMemory(std::size_t bytes);

// Faults the pages of a fresh buffer in on a second thread, front to back,
// while its owner fills it: the kernel's clearing of new pages then runs
// beside the decoder instead of inside it. The contents are never touched,
// so the filling may run at the same time. Small buffers are left alone. The
// destructor stops the thread and waits for it; the buffer must outlive this.
class PageFaultAhead {
public:
    PageFaultAhead(std::uint8_t* data, std::size_t bytes);
    ~PageFaultAhead();
    PageFaultAhead(const PageFaultAhead&) = delete;
    PageFaultAhead& operator=(const PageFaultAhead&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace vireska
