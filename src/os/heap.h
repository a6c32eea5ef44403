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

// Grows the heap's free top by kHeapGrownAheadBytes now and asks the system to
// back it with large pages where it can: each page written first is zeroed
// and mapped in by a fault of its own, and about 1,500 such faults (each some
// microseconds on a virtual machine) fell on a window opened while nothing had
// been allocated yet; with large pages a fault maps 2 MiB at once. Call once,
// at the start of main(), after keepFreedHeapForReuse(). False where the
// allocator or the system takes no such request (nothing else changes then).
bool growHeapInLargePages();

// The settings they make: the free top kept, the size from which a block gets
// its own mapping, and the top grown ahead.
inline constexpr int kHeapTopKeptBytes = 64 * 1024 * 1024;
inline constexpr int kOwnMappingFromBytes = 4 * 1024 * 1024;
inline constexpr int kHeapGrownAheadBytes = 16 * 1024 * 1024;

} // namespace tessaly
