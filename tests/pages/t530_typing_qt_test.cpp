// Typing into the T530 page's edits that write as they are typed, in the real window (Qt,
// offscreen): each keystroke asks for a write, and a write job running meanwhile greys the page but
// leaves the edit its focus and its keys, so the mouse ends with the number typed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pages/t530/t530_page.h"
#include "platform/clock.h"
#include "sim/common/call_log.h"
#include "sim/t530/t530_layout.h"
#include "sim/t530/t530_mouse.h"
#include "tests/common/qt_main_window.h"

namespace {

// The system clock, except that a sleep on a job thread waits while the gate is shut: a device job
// then stays inside its first report to the mouse (the mouse takes a moment for each report) until
// the test opens the gate. The UI thread's sleeps never wait.
class GateClock : public platform::Clock {
 public:
  uint64_t TickMs() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  void SleepMs(uint32_t ms) override {
    if (std::this_thread::get_id() != ui_) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++waiting_;
      // A safety net: a gate left shut by a failed test opens by itself.
      opened_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; });
      --waiting_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void Shut() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // Whether a job thread waits at the gate.
  bool Holding() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_ > 0;
  }

 private:
  const std::thread::id ui_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  int waiting_ = 0;
};

class T530TypingQt : public testsupport::QtMainWindowTest {
 protected:
  T530TypingQt() : QtMainWindowTest("t530_typing_qt", "T530") {}

  void SetUp() override {
    DeviceSettings_T530.Set(DeviceSettingsT530{});
    QtMainWindowTest::SetUp();
    ASSERT_EQ(plugged_.size(), 1u);
    mouse_ = std::dynamic_pointer_cast<sim::T530Mouse>(plugged_[0].device);
    ASSERT_NE(mouse_, nullptr);
    platform::SetClock(clock_);
  }
  void TearDown() override {
    clock_->Open();
    QtMainWindowTest::TearDown();
    platform::SetClock(nullptr);
  }

  uikit::CControlUI* Panel() { return Find("device_Mouse_T530_page"); }
  std::vector<std::string> RandomDelayCalls() {
    std::vector<std::string> texts;
    for (const sim::Call& call : sim::Calls("CorvaneTek_T530")) {
      const std::string text = call.Text();
      if (text.rfind("Device_Set_Increased_Random_Time", 0) == 0) texts.push_back(text);
    }
    return texts;
  }

  std::shared_ptr<GateClock> clock_ = std::make_shared<GateClock>();
  std::shared_ptr<sim::T530Mouse> mouse_;
};

TEST_F(T530TypingQt, TheRandomDelayTypedDuringAWriteReachesTheMouseWhole) {
  Open();
  Click("marco_manager_T530");
  Click("random_time_check_T530");
  ASSERT_TRUE(RunUntil([&] { return Idle() && mouse_->Byte(sim::t530::kRandomTimeAddress) == 10; }));
  uikit::CControlUI* edit = Find("random_time_edit_T530");
  Click("random_time_edit_T530");
  RunUntil([] { return false; }, 20);
  ASSERT_EQ(frame_->GetPaintManager().GetFocus(), edit);
  ASSERT_TRUE(LineEditFocused());
  sim::ClearCalls();

  // The first digit's write holds inside the mouse while the next digits are typed.
  mouse_->SetReportDelayMs(1);
  clock_->Shut();
  SelectAll();
  TypeDigits("2");
  ASSERT_TRUE(RunUntil([&] { return clock_->Holding() && !Panel()->IsEnabled(); })) << "no write job started";
  TypeDigits("00");
  EXPECT_EQ(platform::ToUtf8(edit->GetText()), "200");
  EXPECT_EQ(DeviceSettings_T530.Copy().RandomTime, 200);
  EXPECT_EQ(frame_->GetPaintManager().GetFocus(), edit);
  EXPECT_TRUE(edit->IsEnabled());
  EXPECT_TRUE(LineEditFocused());
  // The rest of the page is greyed while the job runs.
  EXPECT_FALSE(Find("random_time_check_T530")->IsEnabled());

  clock_->Open();
  ASSERT_TRUE(RunUntil([&] { return Idle() && Panel()->IsEnabled(); }));
  // One write asked for each keystroke; the two asked during the job run as one, with the last value.
  EXPECT_EQ(RandomDelayCalls(), (std::vector<std::string>{"Device_Set_Increased_Random_Time(2) = 0",
                                                          "Device_Set_Increased_Random_Time(200) = 0"}));
  EXPECT_EQ(mouse_->Byte(sim::t530::kRandomTimeAddress), 200);
  // The edit goes on as before: focused, enabled, showing what was typed.
  EXPECT_EQ(frame_->GetPaintManager().GetFocus(), edit);
  EXPECT_TRUE(edit->IsEnabled());
  EXPECT_EQ(platform::ToUtf8(edit->GetText()), "200");

  // Leaving the edit during a job greys it with the page.
  clock_->Shut();
  SelectAll();
  TypeDigits("3");
  ASSERT_TRUE(RunUntil([&] { return clock_->Holding() && !Panel()->IsEnabled(); }));
  TypeDigits("00");  // 255 at most
  EXPECT_EQ(platform::ToUtf8(edit->GetText()), "255");
  EXPECT_TRUE(edit->IsEnabled());
  frame_->GetPaintManager().SetFocus(nullptr);
  EXPECT_FALSE(edit->IsEnabled());
  clock_->Open();
  ASSERT_TRUE(RunUntil([&] { return Idle() && Panel()->IsEnabled(); }));
  EXPECT_TRUE(edit->IsEnabled());
  EXPECT_EQ(mouse_->Byte(sim::t530::kRandomTimeAddress), 255);
}

// The rapid-fire panel's count box writes as it is typed too: a page write running meanwhile leaves
// it its focus and its keys.
TEST_F(T530TypingQt, TheRapidFireCountTypedDuringAWriteKeepsItsKeys) {
  Open();
  Click("fire_macro_Settings_T530");
  Click("gun_AKM_T530");
  ASSERT_TRUE(RunUntil([&] { return Idle(); }));
  uikit::CControlUI* count = Find("result_fire_count_T530");
  Click("result_fire_count_T530");
  RunUntil([] { return false; }, 20);
  ASSERT_EQ(frame_->GetPaintManager().GetFocus(), count);
  ASSERT_TRUE(LineEditFocused());

  // A write of the page (the random delay) holds inside the mouse while the count is typed.
  mouse_->SetReportDelayMs(1);
  clock_->Shut();
  frame_->GetPaintManager().SendNotify(nullptr, u"WRITE_T530DATA", 0, 13, true);
  ASSERT_TRUE(RunUntil([&] { return clock_->Holding() && !Panel()->IsEnabled(); })) << "no write job started";
  SelectAll();
  TypeDigits("12");
  EXPECT_EQ(platform::ToUtf8(count->GetText()), "12");
  EXPECT_EQ(frame_->GetPaintManager().GetFocus(), count);
  EXPECT_TRUE(count->IsEnabled());
  EXPECT_TRUE(LineEditFocused());

  clock_->Open();
  ASSERT_TRUE(RunUntil([&] { return Idle() && Panel()->IsEnabled(); }));
  EXPECT_EQ(platform::ToUtf8(count->GetText()), "12");
  EXPECT_EQ(frame_->GetPaintManager().GetFocus(), count);
  EXPECT_TRUE(count->IsEnabled());
}

}  // namespace
