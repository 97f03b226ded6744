#include "platform/oneheap.h"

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

} // namespace tunetrawl
