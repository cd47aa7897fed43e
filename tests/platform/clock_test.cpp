/*
 * Checks the process-wide clock, the trace capture and the UTF-8/UTF-16 conversions through their
 * public calls. A scoped virtual clock replaces the one behind TickMs and SleepMs for all threads
 * until its scope ends, so sleeps become additions to a counter. The trace test also relies on the
 * conversion, since UTF-16 text is captured as UTF-8.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/trace.h"

namespace {

TEST(VirtualClock, SleepsAdvanceTheTickWithoutWaiting) {
  platform::ScopedVirtualClock scoped(1000);
  EXPECT_EQ(platform::TickMs(), 1000u);
  platform::SleepMs(51000);
  EXPECT_EQ(platform::TickMs(), 52000u);
  scoped.clock().Advance(5);
  EXPECT_EQ(platform::TickMs(), 52005u);
}

TEST(VirtualClock, SleepsFromSeveralThreadsAllCount) {
  platform::ScopedVirtualClock scoped(0);
  std::thread a([] {
    for (int i = 0; i < 100; ++i) platform::SleepMs(10);
  });
  std::thread b([] {
    for (int i = 0; i < 100; ++i) platform::SleepMs(1);
  });
  // Both threads must finish before the tick is read: 100 * 10 + 100 * 1 = 1100, with no addition
  // lost.
  a.join();
  b.join();
  EXPECT_EQ(platform::TickMs(), 1100u);
}

TEST(SystemClock, IsRestoredWhenTheVirtualClockEnds) {
  { platform::ScopedVirtualClock scoped(5); }
  // The inner block has already ended the virtual clock, so both readings come from the same
  // clock.
  uint64_t before = platform::TickMs();
  platform::SleepMs(2);
  EXPECT_GE(platform::TickMs(), before + 2);
}

// A thread that reads or sleeps on the clock while a test's virtual clock comes and goes keeps
// working on a live clock (ASan reports the use of a freed one).
TEST(SystemClock, ReadersOnOtherThreadsSurviveVirtualClocksComingAndGoing) {
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) (void)platform::TickMs();
  });
  for (int i = 0; i < 20000; ++i) {
    auto scoped = std::make_unique<platform::ScopedVirtualClock>(static_cast<uint64_t>(i));
  }
  stop = true;
  reader.join();
  SUCCEED();
}

TEST(Trace, CaptureSeesEveryLine) {
  platform::TraceCapture capture;
  platform::Trace("btn_close:click");
  platform::Trace(u"Gr\u00fc\u00dfe \U0001F600");
  // The literal breaks before the e because a hex escape takes in every hex digit that follows.
  EXPECT_EQ(capture.Text(),
            "btn_close:click\nGr\xC3\xBC\xC3\x9F"
            "e \xF0\x9F\x98\x80\n");
}

struct Utf8Case {
  std::u16string utf16;
  std::string utf8;
};

TEST(Utf, RoundTripsAndRepairsBadInput) {
  const Utf8Case cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"\u00e9", "\xC3\xA9"},
      {u"\u4e2d\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(platform::FromUtf8(c.utf8), c.utf16);
  }
  EXPECT_EQ(platform::ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(platform::FromUtf8("a\xC3"), u"a\uFFFD");
  // E4 announces three bytes but 41 cannot continue it, so only E4 is replaced and the A survives.
  EXPECT_EQ(platform::FromUtf8("\xE4\x41"),
            u"\uFFFD"
            u"A");
}

}  // namespace
