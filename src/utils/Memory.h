#pragma once

namespace mw::utils {

/// Makes the heap give freed memory back as it goes, for a process that builds and frees
/// structures of millions of small blocks on a team of threads. glibc keeps freed small blocks
/// in fast bins and coalesces them into the top of the arena of the thread that made them,
/// where only the main thread's arena is ever trimmed, and it raises its trim threshold after
/// each large block it frees. Without fast bins and with a fixed threshold, every arena's top
/// is trimmed as soon as 128 KiB of it are free. Once per process; later calls do nothing.
void KeepHeapTrimmed() noexcept;

/// Gives the free pages of every heap arena back to the system: the top of the main arena and
/// the whole free pages inside each arena. True when some memory went back; false when none
/// did or the allocator has no such call.
bool ReleaseFreeMemory() noexcept;

}  // namespace mw::utils
