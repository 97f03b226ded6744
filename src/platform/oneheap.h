#pragma once

#include <cstddef>
#include <thread>

namespace tunetrawl {

// Makes every thread of the process allocate from one heap. Qt's network threads
// allocate what they receive and the event loop's thread frees it once read: on one
// heap the event loop's own allocations (a search's results) reuse that memory, where
// glibc's heap per thread kept taking fresh pages from the system for each network
// thread, a page fault apiece. Call first thing in main: the allocator fixes the number
// of heaps once a second thread has allocated.
void useOneHeap();

// Memory a search of every engine takes at its peak with result pages of about 1 MiB:
// the pages waiting to be read and the results kept.
constexpr std::size_t kSearchHeapReserve = std::size_t(32) << 20;

// Makes `bytes` of heap memory resident on a thread of its own, and keeps the heap from
// handing free memory back to the system below `bytes` plus as much again. A first
// touch of fresh memory costs a page fault per 4 KiB, and a search touches tens of MiB
// while its pages arrive: done once while the program waits for its first search, it
// costs the search nothing. The memory stays the process's, as a search would leave it.
// The thread is joined when the object goes.
class WarmHeap final
{
public:
    explicit WarmHeap(std::size_t bytes);
    ~WarmHeap();
    WarmHeap(const WarmHeap &) = delete;
    WarmHeap &operator=(const WarmHeap &) = delete;

private:
    std::thread m_thread;
};

} // namespace tunetrawl
