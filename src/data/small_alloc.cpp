/// @file small_alloc.cpp
/// @brief Per-thread size classes behind the replaced global allocation functions.
#include "data/small_alloc.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

// The sanitizers must see every block the C library hands out: there the replacement is off.
#ifndef ZEVRIK_SYSTEM_ALLOCATOR
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEVRIK_SYSTEM_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define ZEVRIK_SYSTEM_ALLOCATOR
#endif
#endif
#endif

namespace zevrik::small_alloc {

void configure_system_allocator(std::size_t workers) noexcept {
#if defined(__GLIBC__)
  // Setting either threshold stops the library from moving both as blocks come and go.
  constexpr int kMmapThreshold = 32 << 20;
  constexpr int kTrimThreshold = 1 << 20;
  ::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  if (workers > 0 && workers <= static_cast<std::size_t>(std::numeric_limits<int>::max()))
    ::mallopt(M_ARENA_MAX, static_cast<int>(workers));
#else
  static_cast<void>(workers);
#endif
}

#ifdef ZEVRIK_SYSTEM_ALLOCATOR

bool enabled() noexcept { return false; }
bool owns(const void*) noexcept { return false; }
std::size_t block_size(const void*) noexcept { return 0; }

}  // namespace zevrik::small_alloc

#else

namespace {

// 8-byte steps: a block is aligned as any object of its size needs. Beyond 256 bytes the C
// library's coalescing of freed neighbours keeps less memory than classes that never merge.
constexpr std::size_t kClasses = kMaxSmallBlock / 8;
constexpr std::size_t kChunkShift = 16;
constexpr std::size_t kChunkBytes = std::size_t{1} << kChunkShift;
// A chunk is carved a page at a time and no block crosses a page, so a page whose blocks are
// all free can go to another class whole.
constexpr std::size_t kPageShift = 12;
constexpr std::size_t kPageBytes = std::size_t{1} << kPageShift;
// Address space only: pages are committed in steps and become resident when first touched.
constexpr std::size_t kReserveBytes = std::size_t{16} << 30;
constexpr std::size_t kLeastReserveBytes = std::size_t{256} << 20;
constexpr std::size_t kCommitBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxPages = kReserveBytes / kPageBytes;
// Unused tails of the chunks of threads that ended, kept for the next thread of that class.
constexpr std::size_t kSpareSpans = 32;

constexpr std::size_t class_size(std::size_t cls) { return (cls + 1) * 8; }
constexpr std::size_t class_of_size(std::size_t n) { return (n - 1) >> 3; }
static_assert(class_size(kClasses - 1) == kMaxSmallBlock);
static_assert(class_of_size(kMaxSmallBlock) == kClasses - 1);
static_assert(kPageBytes / 8 <= std::numeric_limits<std::uint16_t>::max());

/// The end of the page that `p` lies in.
inline char* page_end(char* p) {
  return reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(p) | (kPageBytes - 1)) + 1);
}

/// The end of the blocks of a class in the page that `p` lies in (the page's own end when
/// the class's size divides it).
inline char* carve_end(char* p, std::size_t size) {
  const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(p) & ~(kPageBytes - 1);
  return reinterpret_cast<char*>(page + kPageBytes / size * size);
}

struct FreeBlock {
  FreeBlock* next;
};

/// One thread's lists and bump pointers. Constant-initialised, so reaching it costs no guard.
/// A list's tail (its first block pushed) and length let it join the shared pool in one step.
/// `bump` and `end` cover the rest of the page being carved, `limit` ends its run of pages.
struct ThreadCache {
  FreeBlock* free[kClasses];
  FreeBlock* tail[kClasses];
  std::uint32_t count[kClasses];
  char* bump[kClasses];
  char* end[kClasses];
  char* limit[kClasses];
};
thread_local constinit ThreadCache t_cache{};

/// A thread's list of a class goes to the shared pool once it holds this many bytes, so blocks
/// that one thread builds and another frees (a parse on the workers, a teardown on the caller)
/// come back to the builders instead of piling up on the freeing thread.
constexpr std::size_t kFlushBytes = std::size_t{64} << 10;
// A table, so the free path divides nothing.
constexpr std::array<std::uint32_t, kClasses> kFlushCount = [] {
  std::array<std::uint32_t, kClasses> table{};
  for (std::size_t cls = 0; cls < kClasses; ++cls) table[cls] = static_cast<std::uint32_t>(kFlushBytes / class_size(cls));
  return table;
}();

struct Span {
  char* begin;
  char* end;
};

/// The reserved range: written once, under `g_mutex`, before any block of it exists.
std::atomic<std::uintptr_t> g_base{0};
std::atomic<std::size_t> g_reserved{0};
// Page number -> size class; filled before the page's first block leaves the allocator.
std::uint8_t g_page_class[kMaxPages];

// Set once the range is spent (or could not be reserved): small blocks then come from malloc
// without a trip through the lock.
std::atomic<bool> g_exhausted{false};

/// Everything below is shared and only touched on a refill, a flush or at a thread's end.
constinit std::mutex g_mutex;
bool g_tried_reserve = false;
std::size_t g_next_chunk = 0;
std::size_t g_committed = 0;
/// One list given to the pool, kept whole so that giving and taking it never walks its blocks.
struct Batch {
  FreeBlock* head;
  FreeBlock* tail;
  std::uint32_t count;
  Batch* next;
};
Batch* g_pool[kClasses];
// Records of batches taken back, and the rest of a chunk that new records are carved from.
Batch* g_free_batches = nullptr;
Span g_batch_room{nullptr, nullptr};
Span g_spare[kClasses][kSpareSpans];
std::size_t g_spare_count[kClasses];

/// Pages whose blocks were all free, taken off their class's lists, for any class; linked
/// through their first word.
FreeBlock* g_free_pages = nullptr;
/// The bytes in the pool's batches, and what a sweep left there.
std::size_t g_pool_bytes = 0;
std::size_t g_pool_bytes_swept = 0;
/// Free blocks counted by page during a sweep; zero outside one.
std::uint16_t g_page_free[kMaxPages];
/// A sweep runs only when the pool has twice what the last one left, and at least this:
/// each walks every block in the pool.
constexpr std::size_t kSweepBytes = std::size_t{512} << 10;

void reserve_range() {
  g_tried_reserve = true;
  for (std::size_t bytes = kReserveBytes; bytes >= kLeastReserveBytes; bytes /= 2) {
    void* p = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) continue;
    g_base.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_release);
    g_reserved.store(bytes, std::memory_order_release);
    return;
  }
}

/// A new chunk of the range, or null when the range is spent (the caller then uses malloc).
char* take_chunk() {
  if (!g_tried_reserve) reserve_range();
  const std::size_t reserved = g_reserved.load(std::memory_order_relaxed);
  const std::size_t offset = g_next_chunk * kChunkBytes;
  if (offset + kChunkBytes > reserved) {
    g_exhausted.store(true, std::memory_order_relaxed);
    return nullptr;
  }
  char* base = reinterpret_cast<char*>(g_base.load(std::memory_order_relaxed));
  if (offset + kChunkBytes > g_committed) {
    const std::size_t step = std::min(kCommitBytes, reserved - g_committed);
    if (::mprotect(base + g_committed, step, PROT_READ | PROT_WRITE) != 0) {
      g_exhausted.store(true, std::memory_order_relaxed);
      return nullptr;
    }
    g_committed += step;
  }
  ++g_next_chunk;
  return base + offset;
}

/// Moves the thread's whole list of `cls` onto the shared pool; the caller holds `g_mutex`.
/// Without room for the batch's record the list stays with the thread.
void give_list(ThreadCache& cache, std::size_t cls) {
  if (!cache.free[cls]) return;
  Batch* batch = g_free_batches;
  if (batch) {
    g_free_batches = batch->next;
  } else {
    if (static_cast<std::size_t>(g_batch_room.end - g_batch_room.begin) < sizeof(Batch)) {
      char* chunk = take_chunk();
      if (!chunk) return;
      g_batch_room = Span{chunk, chunk + kChunkBytes};
    }
    batch = reinterpret_cast<Batch*>(g_batch_room.begin);
    g_batch_room.begin += sizeof(Batch);
  }
  *batch = Batch{cache.free[cls], cache.tail[cls], cache.count[cls], g_pool[cls]};
  g_pool[cls] = batch;
  g_pool_bytes += std::size_t{cache.count[cls]} * class_size(cls);
  cache.free[cls] = cache.tail[cls] = nullptr;
  cache.count[cls] = 0;
}

[[gnu::noinline]] void flush(std::size_t cls) noexcept {
  // A spent range may leave no room for the batch's record: the thread then keeps its list.
  if (g_exhausted.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(g_mutex);
  give_list(t_cache, cls);
}

/// At a thread's end its lists and chunk tails go to the shared pool, for the threads that stay.
struct ThreadFarewell {
  ThreadFarewell() = default;
  ThreadFarewell(const ThreadFarewell&) = delete;
  ThreadFarewell& operator=(const ThreadFarewell&) = delete;
  ~ThreadFarewell() {
    ThreadCache& cache = t_cache;
    std::lock_guard lock(g_mutex);
    for (std::size_t cls = 0; cls < kClasses; ++cls) {
      give_list(cache, cls);
      // The rest of the page, or else the next page of the run.
      char* from = cache.bump[cls];
      if (static_cast<std::size_t>(cache.end[cls] - from) < class_size(cls) && from != nullptr)
        from = page_end(cache.end[cls] - 1);
      if (from < cache.limit[cls] && g_spare_count[cls] < kSpareSpans)
        g_spare[cls][g_spare_count[cls]++] = Span{from, cache.limit[cls]};
      cache.bump[cls] = cache.end[cls] = cache.limit[cls] = nullptr;
    }
  }
};

std::size_t page_number(const void* p) {
  return (reinterpret_cast<std::uintptr_t>(p) - g_base.load(std::memory_order_relaxed)) >> kPageShift;
}

/// Drops from a list the blocks of pages found wholly free; returns the blocks kept.
std::uint32_t drop_free_pages(FreeBlock*& head, FreeBlock*& tail, std::size_t cls) {
  const std::uint16_t whole = static_cast<std::uint16_t>(kPageBytes / class_size(cls));
  std::uint32_t kept = 0;
  FreeBlock** link = &head;
  tail = nullptr;
  for (FreeBlock* block = head; block != nullptr; block = block->next) {
    if (g_page_free[page_number(block)] == whole) continue;
    *link = block;
    link = &block->next;
    tail = block;
    ++kept;
  }
  *link = nullptr;
  return kept;
}

/// Finds the pages all of whose blocks lie in the pool or in this thread's lists, takes their
/// blocks off the lists and keeps the pages for any class. The caller holds `g_mutex`.
/// Blocks on other threads' lists count as in use, so their pages stay.
void sweep(ThreadCache& cache) {
  for (std::size_t cls = 0; cls < kClasses; ++cls) {
    for (Batch* batch = g_pool[cls]; batch != nullptr; batch = batch->next)
      for (FreeBlock* block = batch->head; block != nullptr; block = block->next) ++g_page_free[page_number(block)];
    for (FreeBlock* block = cache.free[cls]; block != nullptr; block = block->next) ++g_page_free[page_number(block)];
  }
  for (std::size_t cls = 0; cls < kClasses; ++cls) {
    Batch** link = &g_pool[cls];
    while (Batch* batch = *link) {
      const std::uint32_t before = batch->count;
      batch->count = drop_free_pages(batch->head, batch->tail, cls);
      g_pool_bytes -= std::size_t{before - batch->count} * class_size(cls);
      if (batch->count == 0) {
        *link = batch->next;
        batch->next = g_free_batches;
        g_free_batches = batch;
      } else {
        link = &batch->next;
      }
    }
    if (cache.free[cls] != nullptr) cache.count[cls] = drop_free_pages(cache.free[cls], cache.tail[cls], cls);
  }
  // Only now are the pages linked: their first words held blocks still on the lists above.
  const std::size_t pages = g_committed >> kPageShift;
  char* base = reinterpret_cast<char*>(g_base.load(std::memory_order_relaxed));
  for (std::size_t page = 0; page < pages; ++page) {
    const std::uint16_t free = g_page_free[page];
    if (free == 0) continue;
    g_page_free[page] = 0;
    if (free != kPageBytes / class_size(g_page_class[page])) continue;
    auto* first = reinterpret_cast<FreeBlock*>(base + (page << kPageShift));
    first->next = g_free_pages;
    g_free_pages = first;
  }
  g_pool_bytes_swept = g_pool_bytes;
}

/// A page for `cls` from those a sweep freed, or null.
char* take_free_page(std::size_t cls) {
  FreeBlock* page = g_free_pages;
  if (page == nullptr) return nullptr;
  g_free_pages = page->next;
  g_page_class[page_number(page)] = static_cast<std::uint8_t>(cls);
  return reinterpret_cast<char*>(page);
}

/// Starts carving at `from`, up to `limit`, and returns the first block.
void* carve_from(ThreadCache& cache, std::size_t cls, char* from, char* limit) {
  const std::size_t size = class_size(cls);
  cache.bump[cls] = from + size;
  cache.end[cls] = carve_end(from, size);
  cache.limit[cls] = limit;
  return from;
}

/// The slow path of a class whose list and page are both empty: the next page of the
/// thread's run, else a batch from the shared pool, else a chunk tail an ended thread left,
/// else a page a sweep freed, else a new chunk. Null when the range is spent.
[[gnu::noinline]] void* refill(std::size_t cls) noexcept {
  thread_local ThreadFarewell farewell;
  static_cast<void>(farewell);
  ThreadCache& cache = t_cache;
  if (cache.end[cls] != nullptr) {
    char* next = page_end(cache.end[cls] - 1);
    if (next < cache.limit[cls]) return carve_from(cache, cls, next, cache.limit[cls]);
  }
  if (g_exhausted.load(std::memory_order_relaxed)) return nullptr;
  std::lock_guard lock(g_mutex);
  if (Batch* batch = g_pool[cls]) {
    g_pool[cls] = batch->next;
    g_pool_bytes -= std::size_t{batch->count} * class_size(cls);
    // What is taken may have been there at the last sweep.
    g_pool_bytes_swept = std::min(g_pool_bytes_swept, g_pool_bytes);
    FreeBlock* first = batch->head;
    cache.free[cls] = first->next;
    cache.tail[cls] = batch->tail;
    cache.count[cls] = batch->count - 1;
    batch->next = g_free_batches;
    g_free_batches = batch;
    return first;
  }
  if (g_spare_count[cls] > 0) {
    const Span span = g_spare[cls][--g_spare_count[cls]];
    return carve_from(cache, cls, span.begin, span.end);
  }
  char* page = take_free_page(cls);
  // At least half the pool came since the last sweep, so all sweeps together walk each
  // pooled block a few times at most.
  if (!page && g_pool_bytes >= kSweepBytes && g_pool_bytes >= 2 * g_pool_bytes_swept) {
    sweep(cache);
    page = take_free_page(cls);
  }
  if (page) return carve_from(cache, cls, page, page + kPageBytes);
  char* chunk = take_chunk();
  if (!chunk) return nullptr;
  const std::size_t first = page_number(chunk);
  std::memset(g_page_class + first, static_cast<int>(cls), kChunkBytes / kPageBytes);
  return carve_from(cache, cls, chunk, chunk + kChunkBytes);
}

inline void* allocate_small(std::size_t n) noexcept {
  const std::size_t cls = class_of_size(n);
  ThreadCache& cache = t_cache;
  if (FreeBlock* block = cache.free[cls]) {
    cache.free[cls] = block->next;
    --cache.count[cls];
    return block;
  }
  char* p = cache.bump[cls];
  const std::size_t size = class_size(cls);
  if (static_cast<std::size_t>(cache.end[cls] - p) >= size) {
    cache.bump[cls] = p + size;
    return p;
  }
  return refill(cls);
}

/// The class of `p` when it lies in the range, else -1.
inline int class_of(const void* p) noexcept {
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(p) - g_base.load(std::memory_order_relaxed);
  if (offset >= g_reserved.load(std::memory_order_relaxed)) return -1;
  return g_page_class[offset >> kPageShift];
}

[[gnu::noinline]] void* system_allocate(std::size_t n) {
  if (n == 0) n = 1;
  for (;;) {
    if (void* p = std::malloc(n)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

[[gnu::noinline]] void* system_allocate_aligned(std::size_t n, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  if (n == 0) n = 1;
  for (;;) {
    void* p = nullptr;
    if (::posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, n) == 0) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

inline void* allocate(std::size_t n) {
  if (n - 1 < kMaxSmallBlock) {
    if (void* p = allocate_small(n)) return p;
  }
  return system_allocate(n);
}

inline void release(void* p) noexcept {
  const int cls = class_of(p);
  if (cls < 0) {
    std::free(p);
    return;
  }
  auto* block = static_cast<FreeBlock*>(p);
  ThreadCache& cache = t_cache;
  block->next = cache.free[cls];
  if (!block->next) cache.tail[cls] = block;
  cache.free[cls] = block;
  if (++cache.count[cls] >= kFlushCount[static_cast<std::size_t>(cls)]) flush(static_cast<std::size_t>(cls));
}

}  // namespace

bool enabled() noexcept { return true; }

bool owns(const void* p) noexcept { return class_of(p) >= 0; }

std::size_t block_size(const void* p) noexcept {
  const int cls = class_of(p);
  return cls < 0 ? 0 : class_size(static_cast<std::size_t>(cls));
}

}  // namespace zevrik::small_alloc

using zevrik::small_alloc::allocate;
using zevrik::small_alloc::release;
using zevrik::small_alloc::system_allocate_aligned;

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

// Over-aligned blocks are rare (cache-line padded counters of the thread pool): the C library serves them.
void* operator new(std::size_t n, std::align_val_t a) { return system_allocate_aligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return system_allocate_aligned(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return system_allocate_aligned(n, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return system_allocate_aligned(n, a);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

#endif
