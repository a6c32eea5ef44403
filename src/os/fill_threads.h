#pragma once
// How many threads Qt's painting may hand its fills to.

namespace tessaly {

// Qt's raster engine cuts every fill taller than about 96 pixel rows (a scroll
// bar's groove, a panel's gradient, a blended background) into strips of about
// 64 rows, hands them to the global thread pool and waits for them all. Each
// strip may wake another sleeping thread: on a window of this program's size the
// wake-ups cost more than the fill. With one worker a fill wakes one thread,
// which draws its strips in turn. Call once, at the start of main(); nothing
// else of the program uses the global pool.
void fillOnOneWorkerThread();

} // namespace tessaly
