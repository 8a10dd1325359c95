/// @file small_alloc_test.cpp
/// @brief The replaced global allocator: size classes and alignment, no overlap between live
/// blocks, reuse of freed blocks, threads that free each other's blocks and then end, and the
/// C library's settings for the larger blocks.
#include "data/small_alloc.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zevrik {
namespace {

namespace sa = small_alloc;

/// Keeps the compiler from pairing off and removing a new and its delete.
void* escape(void* p) {
  asm volatile("" : : "r"(p) : "memory");
  return p;
}

/// The sized delete where the compiler declares it (clang only with -fsized-deallocation).
void sized_delete(void* p, std::size_t size) {
#ifdef __cpp_sized_deallocation
  ::operator delete(p, size);
#else
  static_cast<void>(size);
  ::operator delete(p);
#endif
}

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

/// The alignment a block of `size` bytes must have: that of any object of that size.
std::size_t needed_alignment(std::size_t size) {
  std::size_t align = 1;
  while (align < alignof(std::max_align_t) && size % (align * 2) == 0) align *= 2;
  return align;
}

TEST(SmallAlloc, SizesFallIntoTheirClassesAndAreAligned) {
  if (!sa::enabled()) GTEST_SKIP() << "this build allocates through the C library";
  const std::pair<std::size_t, std::size_t> cases[] = {
      {1, 8}, {8, 8}, {9, 16}, {24, 24}, {40, 40}, {100, 104}, {249, 256}, {256, 256},
  };
  for (const auto& [request, block] : cases) {
    void* p = escape(::operator new(request));
    EXPECT_TRUE(sa::owns(p)) << request;
    EXPECT_EQ(sa::block_size(p), block) << request;
    EXPECT_EQ(address(p) % needed_alignment(block), 0u) << request;
    std::memset(p, 0xA5, request);
    sized_delete(p, request);
    void* q = escape(::operator new[](request));
    EXPECT_TRUE(sa::owns(q)) << request;
    ::operator delete[](q);
  }
  // Zero bytes still give a block of their own.
  void* none = escape(::operator new(0));
  void* other = escape(::operator new(0));
  EXPECT_NE(none, nullptr);
  EXPECT_NE(none, other);
  ::operator delete(none);
  ::operator delete(other);
  for (std::size_t large : {sa::kMaxSmallBlock + 1, std::size_t{513}, std::size_t{4096}, std::size_t{1} << 20}) {
    void* p = escape(::operator new(large));
    EXPECT_FALSE(sa::owns(p)) << large;
    EXPECT_EQ(address(p) % alignof(std::max_align_t), 0u) << large;
    ::operator delete(p);
  }
}

TEST(SmallAlloc, AlignedAndNothrowFormsWork) {
  struct alignas(64) Padded {
    char bytes[64];
  };
  auto* padded = new Padded{};
  EXPECT_EQ(address(padded) % 64, 0u);
  EXPECT_FALSE(sa::owns(padded));
  delete padded;
  void* aligned = escape(::operator new(24, std::align_val_t{32}, std::nothrow));
  ASSERT_NE(aligned, nullptr);
  EXPECT_EQ(address(aligned) % 32, 0u);
  ::operator delete(aligned, std::align_val_t{32});

  struct alignas(16) Pair {
    long double value;
  };
  auto* pairs = new Pair[3];
  EXPECT_EQ(address(pairs) % 16, 0u);
  delete[] pairs;
  void* p = escape(::operator new(48, std::nothrow));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(sa::owns(p), sa::enabled());
  ::operator delete(p, std::nothrow);
}

TEST(SmallAlloc, AFreedBlockIsTheNextOfItsClass) {
  if (!sa::enabled()) GTEST_SKIP() << "this build allocates through the C library";
  void* p = escape(::operator new(40));
  ::operator delete(p);
  void* other_class = escape(::operator new(48));
  EXPECT_NE(other_class, p);
  void* again = escape(::operator new(33));  // 33 to 40 bytes share the class
  EXPECT_EQ(again, p);
  sized_delete(again, 33);
  ::operator delete(other_class);
}

struct Block {
  unsigned char* p;
  std::size_t size;
  unsigned char tag;
};

Block make_block(std::size_t size, unsigned char tag) {
  auto* p = static_cast<unsigned char*>(escape(::operator new(size)));
  std::memset(p, tag, size);
  return {p, size, tag};
}

bool intact(const Block& b) {
  return std::all_of(b.p, b.p + b.size, [&](unsigned char c) { return c == b.tag; });
}

/// No two live blocks share a byte: sorted by address, each ends before the next begins.
void expect_disjoint(std::vector<Block> blocks) {
  std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.p < b.p; });
  for (std::size_t i = 1; i < blocks.size(); ++i)
    ASSERT_LE(address(blocks[i - 1].p) + blocks[i - 1].size, address(blocks[i].p)) << i;
}

TEST(SmallAlloc, LiveBlocksNeverOverlap) {
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < 20'000; ++i) blocks.push_back(make_block(1 + (i * 37) % 400, static_cast<unsigned char>(i)));
  // Free every third and allocate again, so freed blocks come back among live ones.
  for (std::size_t i = 0; i < blocks.size(); i += 3) {
    sized_delete(blocks[i].p, blocks[i].size);
    blocks[i] = make_block(blocks[i].size, static_cast<unsigned char>(~i));
  }
  for (const Block& b : blocks) ASSERT_TRUE(intact(b));
  expect_disjoint(blocks);
  for (const Block& b : blocks) ::operator delete(b.p);
}

TEST(SmallAlloc, ThreadsFreeEachOthersBlocks) {
  constexpr std::size_t kThreads = 8;
  constexpr std::size_t kBlocks = 3'000;
  constexpr int kRounds = 4;
  std::vector<std::vector<Block>> made(kThreads);
  std::barrier sync(kThreads);
  std::atomic<bool> all_intact{true};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < kBlocks; ++i)
          made[t].push_back(make_block(1 + (i * 13 + t * 7) % 300, static_cast<unsigned char>(t * 31 + i + round)));
        sync.arrive_and_wait();
        // Each thread frees its neighbour's blocks; the next round's blocks reuse them.
        std::vector<Block>& theirs = made[(t + 1) % kThreads];
        for (const Block& b : theirs) {
          if (!intact(b)) all_intact = false;
          ::operator delete(b.p);
        }
        sync.arrive_and_wait();
        theirs.clear();
        sync.arrive_and_wait();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(all_intact);
}

TEST(SmallAlloc, BlocksFreedByAnotherThreadComeBackToTheirBuilder) {
  if (!sa::enabled()) GTEST_SKIP() << "this build allocates through the C library";
  // A worker builds, this thread frees (as a parse on the workers and a teardown on the caller);
  // the worker's next build must reuse most of it rather than take fresh memory.
  constexpr std::size_t kSize = 64;
  constexpr std::size_t kBlocks = 10'000;
  constexpr std::size_t kHeldBack = 2 * (std::size_t{64} << 10) / kSize;  // the freer's list, the worker's chunk
  std::vector<void*> first;
  std::set<void*> freed;
  std::size_t reused = 0;
  std::mutex step;
  std::condition_variable wake;
  int stage = 0;
  std::thread worker([&] {
    for (std::size_t i = 0; i < kBlocks; ++i) first.push_back(escape(::operator new(kSize)));
    // No small blocks of other classes meanwhile: they could take the freed pages first.
    std::vector<void*> second;
    second.reserve(kBlocks);
    std::unique_lock lock(step);
    stage = 1;
    wake.notify_all();
    wake.wait(lock, [&] { return stage == 2; });
    for (std::size_t i = 0; i < kBlocks; ++i) second.push_back(escape(::operator new(kSize)));
    reused = static_cast<std::size_t>(std::count_if(second.begin(), second.end(), [&](void* p) { return freed.count(p) > 0; }));
    for (void* p : second) ::operator delete(p);
  });
  {
    std::unique_lock lock(step);
    wake.wait(lock, [&] { return stage == 1; });
    freed.insert(first.begin(), first.end());
    for (void* p : first) ::operator delete(p);
    stage = 2;
    wake.notify_all();
  }
  worker.join();
  EXPECT_GE(reused, kBlocks - kHeldBack);
}

TEST(SmallAlloc, BlocksOfAnEndedThreadAreReused) {
  if (!sa::enabled()) GTEST_SKIP() << "this build allocates through the C library";
  constexpr std::size_t kSize = 232;  // a class nothing else in this test uses
  constexpr std::size_t kBlocks = 1'000;
  std::set<void*> freed;
  std::thread([&] {
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < kBlocks; ++i) blocks.push_back(escape(::operator new(kSize)));
    for (void* p : blocks) ::operator delete(p);
    freed.insert(blocks.begin(), blocks.end());
  }).join();
  std::size_t reused = 0;
  std::thread([&] {
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < kBlocks; ++i) blocks.push_back(escape(::operator new(kSize)));
    reused = static_cast<std::size_t>(std::count_if(blocks.begin(), blocks.end(), [&](void* p) { return freed.count(p) > 0; }));
    for (void* p : blocks) ::operator delete(p);
  }).join();
  EXPECT_EQ(reused, kBlocks);
}

// Run in a fresh process: what earlier tests left in the shared pool decides when a sweep runs.
TEST(SmallAllocDeathTest, WhollyFreePagesServeAnotherClassAndLiveOnesStay) {
  if (!sa::enabled()) GTEST_SKIP() << "this build allocates through the C library";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One class's blocks freed in bulk (a syntax tree let go) and then demand for another
  // (entities): the pages that hold no live block serve the other class instead of fresh
  // memory, and a page with one live block left keeps it untouched.
  const auto run = [] {
    constexpr std::size_t kOld = 200;
    constexpr std::size_t kOldBlocks = 10'000;  // 2 MB, well past what starts a sweep
    constexpr std::size_t kNew = 48;
    constexpr std::size_t kNewBlocks = 60'000;
    constexpr std::size_t kPage = 4096;
    std::vector<Block> kept;
    std::set<std::uintptr_t> old_pages;
    std::thread([&] {
      std::vector<void*> blocks;
      blocks.reserve(kOldBlocks);
      kept.reserve(kOldBlocks / 97 + 1);
      for (std::size_t i = 0; i < kOldBlocks; ++i) blocks.push_back(escape(::operator new(kOld)));
      for (void* p : blocks) old_pages.insert(address(p) & ~(kPage - 1));
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i % 97 == 0) {
          kept.push_back({static_cast<unsigned char*>(blocks[i]), kOld, static_cast<unsigned char>(i)});
          std::memset(blocks[i], static_cast<unsigned char>(i), kOld);
        } else {
          ::operator delete(blocks[i]);
        }
      }
    }).join();
    std::set<std::uintptr_t> reused_pages;
    bool sizes_right = true;
    std::thread([&] {
      std::vector<void*> blocks;
      blocks.reserve(kNewBlocks);
      for (std::size_t i = 0; i < kNewBlocks; ++i) {
        void* p = escape(::operator new(kNew));
        std::memset(p, 0x5A, kNew);
        blocks.push_back(p);
      }
      for (void* p : blocks) {
        if (old_pages.count(address(p) & ~(kPage - 1)) > 0) reused_pages.insert(address(p) & ~(kPage - 1));
        if (sa::block_size(p) != kNew) sizes_right = false;
      }
      for (void* p : blocks) ::operator delete(p);
    }).join();
    bool kept_apart = true;
    for (const Block& b : kept) {
      if (!intact(b) || sa::block_size(b.p) != kOld || reused_pages.count(address(b.p) & ~(kPage - 1)) > 0)
        kept_apart = false;
    }
    // One page in about five keeps a live block (97 blocks of 200 bytes span almost five pages).
    const bool reused = reused_pages.size() >= old_pages.size() / 2;
    std::fprintf(stderr, "reused %zu of %zu pages, sizes %d, kept apart %d\n", reused_pages.size(), old_pages.size(),
                 sizes_right, kept_apart);
    std::_Exit(reused && sizes_right && kept_apart ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Run in a fresh process: the arenas the other tests' threads made would decide otherwise.
TEST(SystemAllocatorDeathTest, ALargeBlockFreedByOneThreadServesAnotherOfAOneWorkerRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [] {
    sa::configure_system_allocator(1);
    // Beyond the small classes and beyond the C library's first mmap threshold.
    constexpr std::size_t kLarge = 300 << 10;
    // Addresses only: where each block was, kept as numbers once it is freed.
    const auto place_of_large = [] {
      void* p = escape(::operator new(kLarge));
      const auto place = reinterpret_cast<std::uintptr_t>(p);
      ::operator delete(p);
      return place;
    };
    const std::uintptr_t first = place_of_large();
    // A thread's first block from the C library would otherwise open an arena of its own.
    std::uintptr_t second = 0;
    std::thread([&] { second = place_of_large(); }).join();
    // Not the same address: the thread's own first blocks may come before it. An arena of
    // its own would be a mapping far away.
    const std::uintptr_t distance = first > second ? first - second : second - first;
    std::_Exit(distance < kLarge ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace zevrik
