/*
 * Feeds made-up keyboard and mouse events into the hook chains and checks the order in which hooks
 * run, what they receive and what the feed call returns. Most tests install lambdas that append to
 * a log, feed one or more events and compare the log with the expected walk. An event reaches the
 * next older hook only when the current one calls CallNextHook, whose result travels back the same
 * way. The fixture keeps the handles so that teardown can empty both chains.
 */
#include "platform/inputhook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace {

using namespace platform::input;
namespace hook = platform::inputhook;

// Removes every hook a test installed, so the chains are empty for the next test.
class HookTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The result is ignored because a test may have removed a hook already, and a second removal
    // returns false.
    for (auto h : installed) hook::RemoveHook(h);
    EXPECT_EQ(hook::KeyboardHookCount(), 0);
    EXPECT_EQ(hook::MouseHookCount(), 0);
  }

  // A keyboard hook that logs its name and passes the event on.
  hook::HookHandle AddLoggingKeyHook(const std::string& name) {
    // The lambda needs its own handle, which exists only once the install call returns. It
    // therefore captures a pointer to a heap cell that the assignment fills, and the cell stays
    // put when the vector grows.
    auto* handle = new hook::HookHandle(0);
    handles.emplace_back(handle);
    *handle =
        hook::InstallKeyboardHook([this, name, handle](int code, uint32_t message, const hook::KeyboardHookData* d) {
          log.push_back(name);
          return hook::CallNextHook(*handle, code, message, d);
        });
    installed.push_back(*handle);
    return *handle;
  }

  std::vector<hook::HookHandle> installed;
  // Owns the cells the logging hooks point to, so they must live as long as those hooks can be
  // called.
  std::vector<std::unique_ptr<hook::HookHandle>> handles;
  std::vector<std::string> log;
};

TEST_F(HookTest, TheHookInstalledLastIsCalledFirst) {
  AddLoggingKeyHook("first");
  AddLoggingKeyHook("second");
  AddLoggingKeyHook("third");
  EXPECT_FALSE(hook::FeedKey(WM_KEYDOWN, 'A'));
  EXPECT_EQ(log, (std::vector<std::string>{"third", "second", "first"}));
}

TEST_F(HookTest, AHookCanRemoveItselfInsideItsCall) {
  AddLoggingKeyHook("first");
  // Declared before the lambda and captured by reference, so the hook sees the handle assigned
  // after installation.
  hook::HookHandle self = 0;
  self = hook::InstallKeyboardHook([&](int code, uint32_t message, const hook::KeyboardHookData* d) {
    log.push_back("once");
    EXPECT_TRUE(hook::RemoveHook(self));
    return hook::CallNextHook(self, code, message, d);  // the walk goes on after removal
  });
  installed.push_back(self);
  AddLoggingKeyHook("last");

  hook::FeedKey(WM_KEYDOWN, 'A');
  hook::FeedKey(WM_KEYUP, 'A');
  // Key down runs all three; key up finds "once" gone and runs only the other two.
  EXPECT_EQ(log, (std::vector<std::string>{"last", "once", "first", "last", "first"}));
  EXPECT_FALSE(hook::RemoveHook(self));
}

TEST_F(HookTest, AHookRemovedDuringTheWalkIsNotCalledAfterwards) {
  const auto older = AddLoggingKeyHook("older");
  const auto remover = hook::InstallKeyboardHook([&](int code, uint32_t message, const hook::KeyboardHookData* d) {
    log.push_back("remover");
    // "older" was in the chain when the event began, so the walk must heed removals made while it
    // runs.
    hook::RemoveHook(older);
    return hook::CallNextHook(0, code, message, d);
  });
  installed.push_back(remover);
  hook::FeedKey(WM_KEYDOWN, 'A');
  EXPECT_EQ(log, (std::vector<std::string>{"remover"}));
}

TEST_F(HookTest, AHookInstalledDuringTheWalkSeesTheNextEvent) {
  AddLoggingKeyHook("older");
  bool added = false;
  const auto adder = hook::InstallKeyboardHook([&](int code, uint32_t message, const hook::KeyboardHookData* d) {
    log.push_back("adder");
    // Without this flag each event would install another "new" hook.
    if (!added) {
      added = true;
      AddLoggingKeyHook("new");
    }
    // The handle passed is 0, yet "older" is still reached, so the walk does not need the caller's
    // handle to find its place.
    return hook::CallNextHook(0, code, message, d);
  });
  installed.push_back(adder);
  hook::FeedKey(WM_KEYDOWN, 'A');
  hook::FeedKey(WM_KEYDOWN, 'B');
  // "new" is missing from the first event and leads the second, being the latest installed.
  EXPECT_EQ(log, (std::vector<std::string>{"adder", "older", "new", "adder", "older"}));
}

TEST_F(HookTest, AHookThatDoesNotPassOnEndsTheWalkAndMaySwallow) {
  AddLoggingKeyHook("older");
  // Captured by reference, so one installed hook can answer 1 and later 0. Only the nonzero answer
  // makes FeedKey return true, though "older" is skipped both times.
  intptr_t answer = 1;
  const auto stopper = hook::InstallKeyboardHook([&](int, uint32_t, const hook::KeyboardHookData*) {
    log.push_back("stopper");
    return answer;
  });
  installed.push_back(stopper);
  EXPECT_TRUE(hook::FeedKey(WM_KEYDOWN, 'A'));
  answer = 0;
  EXPECT_FALSE(hook::FeedKey(WM_KEYDOWN, 'A'));
  EXPECT_EQ(log, (std::vector<std::string>{"stopper", "stopper"}));
}

TEST_F(HookTest, ResultsComeBackThroughTheChain) {
  installed.push_back(hook::InstallKeyboardHook([](int, uint32_t, const hook::KeyboardHookData*) { return 7; }));
  // Runs first, gets 7 from the older hook and answers 8, which is nonzero, so the feed returns
  // true.
  installed.push_back(hook::InstallKeyboardHook([](int code, uint32_t message, const hook::KeyboardHookData* d) {
    return hook::CallNextHook(0, code, message, d) + 1;
  }));
  EXPECT_TRUE(hook::FeedKey(WM_KEYDOWN, 'A'));
  EXPECT_EQ(hook::CallNextHook(0, HC_ACTION, WM_KEYDOWN, static_cast<const hook::KeyboardHookData*>(nullptr)), 0)
      << "outside a walk there is nothing to call";
}

TEST_F(HookTest, KeyEventsCarryTheirNumbers) {
  // Fixes the time that FeedKey stamps on events; the raw event below keeps its own time of 99.
  platform::ScopedVirtualClock clock(123456);
  struct Seen {
    int code;
    uint32_t message;
    hook::KeyboardHookData data;
  };
  std::vector<Seen> seen;
  installed.push_back(hook::InstallKeyboardHook([&](int code, uint32_t message, const hook::KeyboardHookData* d) {
    seen.push_back({code, message, *d});
    return hook::CallNextHook(0, code, message, d);
  }));
  hook::FeedKey(WM_KEYDOWN, VK_LSHIFT, 0x2A);
  hook::FeedKey(WM_SYSKEYDOWN, VK_F4, 0x3E, LLKHF_ALTDOWN);
  hook::FeedKey(WM_SYSKEYUP, VK_F4, 0x3E, LLKHF_ALTDOWN);
  hook::FeedKey(WM_KEYUP, VK_LSHIFT, 0x2A);
  hook::KeyboardHookData raw;
  raw.vkCode = VK_RCONTROL;
  raw.scanCode = 0x1D;
  raw.flags = LLKHF_EXTENDED;
  raw.time = 99;
  raw.extraInfo = 0xABCD;
  hook::FeedKeyboardEvent(WM_KEYDOWN, raw);

  ASSERT_EQ(seen.size(), 5u);
  const uint32_t messages[] = {0x100, 0x104, 0x105, 0x101, 0x100};
  const uint32_t keys[] = {0xA0, 0x73, 0x73, 0xA0, 0xA3};
  // The feed adds 0x80 for key-up messages: the third event passes 0x20 and arrives as 0xA0, the
  // fourth passes none and arrives as 0x80.
  const uint32_t flags[] = {0, 0x20, 0xA0, 0x80, 0x01};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].code, 0) << i;
    EXPECT_EQ(seen[i].message, messages[i]) << i;
    EXPECT_EQ(seen[i].data.vkCode, keys[i]) << i;
    EXPECT_EQ(seen[i].data.flags, flags[i]) << i;
  }
  EXPECT_EQ(seen[0].data.scanCode, 0x2Au);
  EXPECT_EQ(seen[0].data.time, 123456u);
  EXPECT_EQ(seen[4].data.time, 99u);
  EXPECT_EQ(seen[4].data.extraInfo, 0xABCDu);
}

TEST_F(HookTest, MouseEventsGoToTheMouseChainOnly) {
  AddLoggingKeyHook("keyboard");
  struct Seen {
    uint32_t message;
    hook::MouseHookData data;
  };
  std::vector<Seen> seen;
  std::vector<std::string> order;
  installed.push_back(hook::InstallMouseHook([&](int code, uint32_t message, const hook::MouseHookData* d) {
    order.push_back("older");
    return hook::CallNextHook(0, code, message, d);
  }));
  installed.push_back(hook::InstallMouseHook([&](int code, uint32_t message, const hook::MouseHookData* d) {
    order.push_back("newer");
    seen.push_back({message, *d});
    return hook::CallNextHook(0, code, message, d);
  }));

  hook::FeedMouse(WM_MOUSEMOVE, 10, -20);
  hook::FeedMouse(WM_XBUTTONDOWN, 1, 2, uint32_t{XBUTTON2} << 16);
  // The wheel delta is signed and sits in the high word: -120 becomes 0xFF880000, whose high word
  // 0xFF88 reads as -120 again through int16_t.
  hook::FeedMouse(WM_MOUSEWHEEL, 3, 4, static_cast<uint32_t>(-WHEEL_DELTA) << 16);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(order, (std::vector<std::string>{"newer", "older", "newer", "older", "newer", "older"}));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, 0x200u);
  EXPECT_EQ(seen[0].data.x, 10);
  EXPECT_EQ(seen[0].data.y, -20);
  EXPECT_EQ(seen[1].message, 0x20Bu);
  EXPECT_EQ(HighWord(seen[1].data.mouseData), XBUTTON2);
  EXPECT_EQ(seen[2].message, 0x20Au);
  EXPECT_EQ(static_cast<int16_t>(HighWord(seen[2].data.mouseData)), -WHEEL_DELTA);
}

TEST_F(HookTest, RemovingAndInstallingNothingIsRefused) {
  // An empty function yields handle 0, which RemoveHook refuses like an unknown handle.
  EXPECT_EQ(hook::InstallKeyboardHook(nullptr), 0u);
  EXPECT_EQ(hook::InstallMouseHook(nullptr), 0u);
  EXPECT_FALSE(hook::RemoveHook(0));
  EXPECT_FALSE(hook::RemoveHook(987654));
  const auto h = hook::InstallMouseHook([](int, uint32_t, const hook::MouseHookData*) { return intptr_t{0}; });
  EXPECT_NE(h, 0u);
  EXPECT_EQ(hook::MouseHookCount(), 1);
  EXPECT_TRUE(hook::RemoveHook(h));
  EXPECT_FALSE(hook::RemoveHook(h));
}

}  // namespace
