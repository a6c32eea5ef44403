#pragma once
// How the C library's allocator gives freed memory back to the system.

namespace tessaly {

// Keeps freed heap memory for reuse instead of handing it back to the system at
// once. By default glibc returns the top of the heap as soon as 128 KiB of it are
// free, and serves each block of 128 KiB or more from its own mapping; the database
// engine allocates and frees blocks of that size for every statement of a save, and
// in a process with several threads each hand-back stops every processor to flush
// its address tables, then the next statement faults the pages in again. Call once,
// at the start of main(). False where the allocator takes no such setting.
bool keepFreedHeapForReuse();

// The settings it makes: the free top kept, and the size from which a block gets
// its own mapping.
inline constexpr int kHeapTopKeptBytes = 64 * 1024 * 1024;
inline constexpr int kOwnMappingFromBytes = 4 * 1024 * 1024;

} // namespace tessaly
