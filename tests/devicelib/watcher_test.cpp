// Changes made with the mouse's buttons, and the reconnection after a restart, in virtual time.
#include <atomic>
#include <thread>

#include "t402_fixture.h"

namespace t402test {
namespace {

class T402WatcherTest : public T402Test {
 protected:
  CallbackLog callbacks_;
};

TEST_F(T402WatcherTest, ButtonPressIsReportedWithTheUserWordAfterTwoSmallReads) {
  PlugMouse();
  OpenAndRead();
  api().Device_SetCallBack_T402(&CallbackLog::OnChange, &callbacks_);
  mouse_->PressDpiButton();  // stage 1 -> 2 (0-based)
  ASSERT_TRUE(callbacks_.WaitFor(1));
  auto e = callbacks_.Events()[0];
  EXPECT_EQ(e.keyMode, 0);
  EXPECT_EQ(e.stage, 3);
  EXPECT_EQ(e.user, &callbacks_);
  auto log = mouse_->Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].bytes, BlockReadCommand(164, 7));
  EXPECT_EQ(log[2].bytes, BlockReadCommand(166, 7));

  mouse_->PressProfileButton();
  ASSERT_TRUE(callbacks_.WaitFor(2));
  EXPECT_EQ(callbacks_.Events()[1].keyMode, 1);
  int mode = -1, gear = -1;
  api().Devcie_Get_Key_Mode_T402(&mode);
  api().Device_Get_Current_CPI_Gear_T402(&gear);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(gear, 3);
}

// A later write of block B from the copy carries the profile and stage chosen on the mouse.
TEST_F(T402WatcherTest, BlockBWriteAfterAButtonChangeKeepsIt) {
  PlugMouse();
  OpenAndRead();
  api().Device_SetCallBack_T402(&CallbackLog::OnChange, &callbacks_);
  mouse_->PressProfileButton();
  mouse_->PressDpiButton();
  ASSERT_TRUE(callbacks_.WaitFor(2));
  ASSERT_EQ(api().Devcie_Set_LED_Power_T402(0), 0);
  EXPECT_EQ(mouse_->Byte(164) & 0x0F, 1);
  EXPECT_EQ(mouse_->Byte(166), 2);
}

TEST_F(T402WatcherTest, OtherInputReportsAreIgnored) {
  PlugMouse();
  OpenAndRead();
  api().Device_SetCallBack_T402(&CallbackLog::OnChange, &callbacks_);
  mouse_->SendRawInput({0x42, 0x01, 0x01, 0x01});  // byte 3 not 0
  mouse_->SendRawInput({0x43, 0x01, 0x01, 0x00});  // another report
  mouse_->PressDpiButton();
  ASSERT_TRUE(callbacks_.WaitFor(1));
  EXPECT_EQ(mouse_->LogSize(), 4u);  // only the reads for the press
  EXPECT_EQ(callbacks_.Events().size(), 1u);
}

TEST_F(T402WatcherTest, RegisteringTheResetCallbackChangesTheUserWord) {
  PlugMouse();
  OpenAndRead();
  api().Device_SetCallBack_T402(&CallbackLog::OnChange, &callbacks_);
  CallbackLog other;
  // The mouse has not restarted: the first reopen succeeds.
  api().Device_SetResetCallBack_T402([](int*, void*) {}, &other);
  mouse_->PressDpiButton();
  ASSERT_TRUE(other.WaitFor(1));
  EXPECT_EQ(other.Events()[0].user, &other);
  EXPECT_TRUE(callbacks_.Events().empty());
}

TEST_F(T402WatcherTest, FailedReadsAfterAPressGiveNoCallback) {
  PlugMouse();
  OpenAndRead();
  api().Device_SetCallBack_T402(&CallbackLog::OnChange, &callbacks_);
  mouse_->FailReports(1, 1);  // the first reply of the first read
  mouse_->PressDpiButton();
  mouse_->PressDpiButton();
  ASSERT_TRUE(callbacks_.WaitFor(1));
  auto events = callbacks_.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].stage, 4);
}

TEST_F(T402WatcherTest, UnplugStopsTheWatcherAndAReadAfterReplugStartsIt) {
  PlugMouse();
  OpenAndRead();
  api().Device_SetCallBack_T402(&CallbackLog::OnChange, &callbacks_);
  auto mouse = mouse_;
  platform::simbus::Unplug(path_);
  EXPECT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), -1);
  path_ = platform::simbus::Plug(mouse);
  ASSERT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), 0);
  ASSERT_EQ(api().ReadDeviceData_T402(nullptr), 0);
  mouse_->PressDpiButton();
  ASSERT_TRUE(callbacks_.WaitFor(1));
  EXPECT_EQ(callbacks_.Events().size(), 1u);
}

// Transfers of the watcher and of a caller's thread never interleave.
TEST_F(T402WatcherTest, TransfersOfTwoThreadsStayWhole) {
  PlugMouse();
  OpenAndRead();
  api().Device_SetCallBack_T402(&CallbackLog::OnChange, &callbacks_);
  std::atomic<bool> done{false};
  std::thread presser([&] {
    for (int i = 0; i < 20; ++i) mouse_->PressDpiButton();
    done = true;
  });
  for (int i = 0; i < 20; ++i) ASSERT_EQ(api().Device_Set_CPI_Color_T402(i % 8, i, i, i), 0);
  presser.join();
  ASSERT_TRUE(callbacks_.WaitFor(20));
  ExpectNoProtocolErrors();
}

struct ResetRecord {
  std::atomic<int> calls{0};
  std::atomic<int> failed{-1};
  static void OnReset(int* failed, void* user) {
    auto* self = static_cast<ResetRecord*>(user);
    self->failed = *failed;
    ++self->calls;
  }
};

TEST_F(T402WatcherTest, MouseBackOnTheThirdTry) {
  PlugMouse();
  OpenAndRead();
  mouse_->SetRestartDelayMs(2500);
  ASSERT_EQ(api().Devcie_Set_Report_Rate_T402(3), 0);
  ResetRecord reset;
  uint64_t start = platform::TickMs();
  EXPECT_EQ(api().Device_SetResetCallBack_T402(&ResetRecord::OnReset, &reset), 0);
  // The call returns only after the callback: 1 s first wait, two failed tries 1 s apart.
  EXPECT_EQ(reset.calls.load(), 1);
  EXPECT_EQ(reset.failed.load(), 0);
  EXPECT_EQ(platform::TickMs() - start, 3000u);
}

TEST_F(T402WatcherTest, MouseNeverBackAfterFiftyTries) {
  PlugMouse();
  OpenAndRead();
  mouse_->SetRestartDelayMs(-1);
  ASSERT_EQ(api().Devcie_Set_Report_Rate_T402(3), 0);
  ResetRecord reset;
  uint64_t start = platform::TickMs();
  EXPECT_EQ(api().Device_SetResetCallBack_T402(&ResetRecord::OnReset, &reset), 0);
  EXPECT_EQ(reset.calls.load(), 1);
  EXPECT_EQ(reset.failed.load(), 1);
  EXPECT_EQ(platform::TickMs() - start, 51000u);
}

// After a report-rate change the program reads only the rate again, so the reconnection itself
// must bring the watcher back, also when the program's open on the removal failed meanwhile.
TEST_F(T402WatcherTest, WatcherRunsAgainAfterTheReconnection) {
  PlugMouse();
  OpenAndRead();
  api().Device_SetCallBack_T402(&CallbackLog::OnChange, &callbacks_);
  mouse_->SetRestartDelayMs(1500);
  ASSERT_EQ(api().Devcie_Set_Report_Rate_T402(0), 0);
  EXPECT_EQ(api().InitMCUDevice_T402(kVid, kPid, 0), -1);  // the removal handler's open
  ResetRecord reset;
  api().Device_SetResetCallBack_T402(&ResetRecord::OnReset, &reset);
  ASSERT_EQ(reset.failed.load(), 0);
  api().Device_SetCallBack_T402(&CallbackLog::OnChange, &callbacks_);
  mouse_->PressProfileButton();
  ASSERT_TRUE(callbacks_.WaitFor(1));
  EXPECT_EQ(callbacks_.Events()[0].keyMode, 1);
}

}  // namespace
}  // namespace t402test
