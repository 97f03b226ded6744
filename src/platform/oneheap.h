#pragma once

namespace tunetrawl {

// Makes every thread of the process allocate from one heap. Qt's network threads
// allocate what they receive and the event loop's thread frees it once read: on one
// heap the event loop's own allocations (a search's results) reuse that memory, where
// glibc's heap per thread kept taking fresh pages from the system for each network
// thread, a page fault apiece. Call first thing in main: the allocator fixes the number
// of heaps once a second thread has allocated.
void useOneHeap();

} // namespace tunetrawl
