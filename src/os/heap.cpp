#include "os/heap.h"

#include <cstdlib>   // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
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

} // namespace tessaly
