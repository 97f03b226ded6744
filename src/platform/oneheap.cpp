#include "platform/oneheap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace tunetrawl {

void useOneHeap()
{
#if defined(M_ARENA_MAX) // glibc
    mallopt(M_ARENA_MAX, 1);
#endif
}

namespace {

// Touched and freed in pieces that the heap serves itself, not by mappings of their own.
constexpr std::size_t kPiece = std::size_t(1) << 20;

[[maybe_unused]] void touchHeap(std::size_t bytes)
{
    std::vector<void *> pieces;
    pieces.reserve(bytes / kPiece + 1);
    for (std::size_t done = 0; done < bytes; done += kPiece) {
        void *piece = std::malloc(kPiece);
        if (!piece)
            break;
        // Not zeros, which the compiler may turn into a calloc that skips fresh pages.
        std::memset(piece, 0xA5, kPiece);
        asm volatile("" : : "r"(piece) : "memory"); // the touch is the point: kept
        pieces.push_back(piece);
    }
    // Freed together they merge again, ready for allocations of any size.
    for (void *piece : pieces)
        std::free(piece);
}

} // namespace

WarmHeap::WarmHeap(std::size_t bytes)
{
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD) // glibc
    // Fixing the trim threshold also fixes the size from which glibc maps allocations
    // separately (otherwise it adapts it): reads of up to 1 MiB stay on the heap, whose
    // pages are kept, while a block of several MiB still gets a mapping of its own.
    mallopt(M_MMAP_THRESHOLD, int(4 * kPiece));
    mallopt(M_TRIM_THRESHOLD, int(2 * bytes));
    m_thread = std::thread(touchHeap, bytes);
#else
    (void)bytes;
#endif
}

WarmHeap::~WarmHeap()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace tunetrawl
