/// @file small_alloc.h
/// @brief The program's global `operator new` and `operator delete`: small blocks come from
/// per-thread size classes in one reserved address range, everything else from the C library.
///
/// Syntax trees, token buffers, entities and the analysis's short-lived values are many small
/// blocks; the C library spends a sixth of a run on them and rounds each up with a header.
/// Here a block of at most `kMaxSmallBlock` bytes is popped from the calling thread's free
/// list of its size class, or bumped out of a chunk of that class, with no header and no lock;
/// a freed block goes onto the freeing thread's list, which passes on to a shared pool, in one
/// step, whenever it holds 64 KiB, so blocks freed far from where they were made come back to
/// the threads that allocate. A page's size class sits in a side table, so unsized delete
/// finds it. Chunks are carved a page at a time and no block crosses a page: when the pool
/// has grown, a sweep takes the pages whose blocks are all free off their lists, and any
/// class that would take fresh memory takes them instead (a tree freed after its unit's
/// analysis holds classes that the entities made later need little of). Aligned forms and
/// larger blocks go to `malloc` and `free`.
///
/// Sanitizer builds (and builds configured with `ZEVRIK_SMALL_ALLOC=OFF`) keep the C library's
/// allocator, so a stray pointer is still caught there.
#pragma once

#include <cstddef>

namespace zevrik::small_alloc {

/// The largest request served from the size classes, which step by 8 bytes.
inline constexpr std::size_t kMaxSmallBlock = 256;

/// Whether this build replaces the global allocation functions.
bool enabled() noexcept;

/// Whether `p` lies in the range the size classes are carved from.
bool owns(const void* p) noexcept;

/// The size of the class that holds `p`, which `owns` must answer true for.
std::size_t block_size(const void* p) noexcept;

/// Sets up the C library's allocator, which serves the blocks above `kMaxSmallBlock`, for a
/// run with `workers` workers (0: as many as the machine has); called before the run starts
/// its threads.
/// - At most one arena per worker: left alone, it makes an arena for each thread that
///   allocates, and a block one thread freed cannot serve another, so a one-worker run kept
///   the main thread's start-up blocks and the parse's freed buffers idle beside its work.
/// - Large buffers (token lists, texts) stay in the arenas, so a freed one serves the next
///   one there instead of fresh pages from the system each time; in return, the free end of
///   an arena goes back to the system once it passes 1 MiB.
void configure_system_allocator(std::size_t workers) noexcept;

}  // namespace zevrik::small_alloc
