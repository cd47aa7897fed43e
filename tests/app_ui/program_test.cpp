// The program's start-up and shut-down order.

#include "app/ui/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui_test_support.h"

namespace uitest {
namespace {

using ::testing::ElementsAre;

// Logs each step; the main window is real (headless), the message loop closes it as a user would.
class RecordingSteps : public ProgramSteps {
 public:
  RecordingSteps(EventLog& log, MainFrame::Services services, uikit::HeadlessHost& host)
      : log_(log), services_(std::move(services)), host_(host) {}

  bool AcquireSingleInstance() override {
    log_.Add("single instance");
    return firstInstance;
  }
  void InstallCrashHandler() override { log_.Add("crash handler"); }
  void PrepareUiKit() override { log_.Add("ui kit"); }
  void PlugSimulatedDevices(const std::string& list) override { log_.Add("simulate " + list); }
  MainFrame* MakeMainFrame() override {
    log_.Add("main frame");
    return new MainFrame(services_);
  }
  bool CreateMainWindow(MainFrame* frame) override {
    const bool created = ProgramSteps::CreateMainWindow(frame);
    // A window that failed has taken its frame with it.
    if (created) window = frame->GetHWND();
    log_.Add(std::string("main window ") + (created ? "created" : "failed"));
    if (created) {
      const uikit::UiRect rc = frame->GetWindowRect();
      log_.Add("size " + std::to_string(rc.GetWidth()) + "x" + std::to_string(rc.GetHeight()));
    }
    return created;
  }
  int RunMessageLoop() override {
    log_.Add("message loop");
    host_.Pump();
    if (uikit::CWindowWnd* frame = uikit::WindowFromHandle(window)) {
      // The start-up read job waits; close the window as the user would.
      frame->Close(1);
    }
    return ProgramSteps::RunMessageLoop();
  }
  void EndUiKit() override {
    log_.Add(std::string("end ui kit, window ") + (uikit::IsWindow(window) ? "open" : "gone"));
  }

  bool firstInstance = true;
  uikit::HWND window = nullptr;

 private:
  EventLog& log_;
  MainFrame::Services services_;
  uikit::HeadlessHost& host_;
};

class ProgramTest : public UiTest {
 protected:
  void TearDown() override {
    ::unsetenv("HALBERD_SIMULATE");
    UiTest::TearDown();
  }
};

TEST_F(ProgramTest, StartsInOrderAndEndsWhenTheMainWindowIsGone) {
  ::setenv("HALBERD_SIMULATE", "T402,K27", 1);
  RecordingSteps steps(log_, services_, *host_);
  EXPECT_EQ(RunProgram(steps), 0);
  EXPECT_THAT(log_.Entries(),
              ElementsAre("single instance", "crash handler", "ui kit", "simulate T402,K27", "main frame",
                          "main window created", "size 1310x749", "message loop", "end ui kit, window gone"));
  EXPECT_TRUE(host_->QuitReceived());
}

TEST_F(ProgramTest, WithoutSimulationNoDevicesArePlugged) {
  ::unsetenv("HALBERD_SIMULATE");
  RecordingSteps steps(log_, services_, *host_);
  RunProgram(steps);
  EXPECT_TRUE(log_.Starting("simulate").empty());
}

TEST_F(ProgramTest, ASecondStartEndsAtOnceWithZero) {
  RecordingSteps steps(log_, services_, *host_);
  steps.firstInstance = false;
  EXPECT_EQ(RunProgram(steps), 0);
  EXPECT_THAT(log_.Entries(), ElementsAre("single instance"));
  EXPECT_EQ(uikit::FindWindowByClass(u"Halberd"), nullptr);
}

TEST_F(ProgramTest, AMainWindowThatCannotBeBuiltEndsTheProgram) {
  skin_->WriteLayout("main_frame.xml", "<Window><Broken");
  RecordingSteps steps(log_, services_, *host_);
  EXPECT_EQ(RunProgram(steps), 0);
  EXPECT_THAT(log_.Entries(), ElementsAre("single instance", "crash handler", "ui kit", "main frame",
                                          "main window failed", "end ui kit, window gone"));
}

TEST_F(ProgramTest, ALoopThatEndsWithTheWindowOpenClosesItBeforeTheKitEnds) {
  class QuitFromElsewhere : public RecordingSteps {
   public:
    using RecordingSteps::RecordingSteps;
    int RunMessageLoop() override {
      uikit::PostQuitMessage(0);
      return ProgramSteps::RunMessageLoop();
    }
  };
  UsePages({DeviceModel::T402});
  QuitFromElsewhere steps(log_, services_, *host_);
  RunProgram(steps);
  EXPECT_EQ(log_.Entries().back(), "end ui kit, window gone");
  EXPECT_THAT(log_.Starting("freed"), ElementsAre("freed T402"));
}

}  // namespace
}  // namespace uitest
