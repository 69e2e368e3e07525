#include "platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// The table's memory: zeroed, aligned to a page at least (here, where large
// pages are advice, to a large page when it spans one), writable to its last
// byte, and given back.
TEST(PlatformTest, TableMemoryIsZeroedAlignedAndWritable) {
  const size_t LargePage = size_t(2) << 20;
  for (size_t bytes : {size_t(1), size_t(4096), size_t(65536) + 64, LargePage, 3 * LargePage + 4096}) {
    SCOPED_TRACE(bytes);
    unsigned char* p = static_cast<unsigned char*>(allocate_table_memory(bytes));
    ASSERT_NE(p, nullptr);
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    EXPECT_EQ(address % 4096, 0u);
    if (bytes >= LargePage) {
      EXPECT_EQ(address % LargePage, 0u);
    }
    for (size_t i : {size_t(0), bytes / 2, bytes - 1}) EXPECT_EQ(p[i], 0);
    std::memset(p, 0xA5, bytes);
    EXPECT_EQ(p[bytes - 1], 0xA5);
    free_table_memory(p, bytes);
  }
  EXPECT_EQ(allocate_table_memory(0), nullptr);
  free_table_memory(nullptr, 0);  // nothing to give back
}

// A thread started with a stack size runs its function with its argument and
// is waited for.
TEST(PlatformTest, ThreadsRunAndAreJoined) {
  std::atomic<int> value{0};
  NativeThread t;
  ASSERT_TRUE(start_thread(
      &t,
      [](void* arg) -> void* {
        static_cast<std::atomic<int>*>(arg)->store(42);
        return nullptr;
      },
      &value, size_t(16) << 20));
  join_thread(t);
  EXPECT_EQ(value.load(), 42);
}

// File names are taken as given: relative stays relative, no expansion.
TEST(PlatformTest, FileNamesStandAsGiven) {
  EXPECT_EQ(file_path("book.bin").string(), "book.bin");
  EXPECT_EQ(file_path("my book.bin").string(), "my book.bin");
  EXPECT_EQ(file_path("~/x").string(), "~/x");
  EXPECT_TRUE(file_path("").empty());
}

}  // namespace
