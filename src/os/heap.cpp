#include "os/heap.h"

#include <cstdlib>   // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace tessaly {

bool keepFreedHeapForReuse()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    return mallopt(M_TRIM_THRESHOLD, kHeapTopKeptBytes) == 1 && mallopt(M_MMAP_THRESHOLD, kOwnMappingFromBytes) == 1;
#else
    return false;
#endif
}

bool growHeapInLargePages()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && defined(MADV_HUGEPAGE)
    // Each extension of the heap takes the pad beyond what it needs; a block
    // just under the size that gets its own mapping makes the first one now.
    // Freed at once, the grown top stays: it is below the trim threshold.
    if (mallopt(M_TOP_PAD, kHeapGrownAheadBytes) != 1)
        return false;
    void *block = std::malloc(kOwnMappingFromBytes - 64 * 1024);
    if (!block)
        return false;
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(block) + pageSize - 1) & ~(pageSize - 1);
    std::free(block);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(pageSize - 1);
    return to > from && madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

} // namespace tessaly
