#pragma once

namespace vantorel::platform {

// Hands the pages of memory this process has freed back to the system. The
// allocator keeps freed blocks for later use and returns little of them by
// itself: after work that frees hundreds of MB at once (the speech decoders
// of a transcription) the process would otherwise stay at its peak size, and
// a second such job, whose blocks land elsewhere, would grow it further. The
// blocks stay the allocator's; only their pages go.
void returnFreedMemory();

// Gives every block of 1 MB or more pages of its own, which go back to the
// system the moment it is freed. By itself the allocator raises that limit to
// the size of each large block freed, so after the first analysis its frames,
// audio windows and thumbnails land in the shared heaps, where the pieces left
// between them add to every later analysis's peak. Called once at start,
// before other threads.
void giveLargeBlocksTheirOwnPages();

// This process's resident memory now, in MB; 0 when it cannot be read.
double residentMegabytes();

// This process's peak resident memory in MB since it started or since the
// last restartPeakMemory.
double peakResidentMegabytes();

// Starts the peak afresh, so the next reading is the peak of what comes
// after. False where the kernel does not allow it.
bool restartPeakMemory();

}  // namespace vantorel::platform
