// Populating memory ahead of a write maps its pages in and leaves what they hold alone: the bytes
// of the range and those that share its first and last pages with it keep their values.
#include "platform/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

TEST(MemoryTest, PreparingForWritingKeepsEveryByteAndSparesTheFaults) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t size = 64 * page;
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* bytes = static_cast<uint8_t*>(mapped);
  // The first two pages written, the rest fresh; the range starts and ends inside pages.
  for (size_t i = 0; i < 2 * page; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  const size_t from = page + 100;
  const size_t length = size - from - 200;
  const bool populated = platform::memory::PrepareForWriting(bytes + from, length);
  for (size_t i = 0; i < 2 * page; ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 7 + 1)) << "byte " << i;
  for (size_t i = 2 * page; i < size; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
  if (populated) {
    // Mapped in already: writing the whole range takes no further fault.
    const long before = MinorFaults();
    std::memset(bytes + from, 0xAB, length);
    EXPECT_LE(MinorFaults() - before, 2);
  } else {
    GTEST_LOG_(INFO) << "this kernel cannot populate ahead of a write; nothing else changes";
  }
  EXPECT_EQ(bytes[from - 1], static_cast<uint8_t>((from - 1) * 7 + 1));
  EXPECT_EQ(bytes[from + length], 0);
  munmap(mapped, size);
}

TEST(MemoryTest, NothingToPrepareIsRefused) {
  EXPECT_FALSE(platform::memory::PrepareForWriting(nullptr, 4096));
  int value = 5;
  EXPECT_FALSE(platform::memory::PrepareForWriting(&value, 0));
  EXPECT_EQ(value, 5);
}

}  // namespace
