// The program's start-up and shut-down order.

#include "app/ui/program.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "../app/app_test_support.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/language_text.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "ui_test_support.h"

namespace uitest {
namespace {

using ::testing::ElementsAre;

// Logs each step; the main window is real (headless), the message loop closes it as a user would.
class RecordingSteps : public ProgramSteps {
 public:
  RecordingSteps(EventLog& log, MainFrame::Services services, uikit::HeadlessHost& host)
      : log_(log), services_(std::move(services)), host_(host) {}

  platform::instance::StartCheck AcquireSingleInstance() override {
    log_.Add("single instance");
    return start;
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

  platform::instance::StartCheck start{platform::instance::StartPermission::Run, "", ""};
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
  steps.start.permission = platform::instance::StartPermission::AnotherCopyRuns;
  EXPECT_EQ(RunProgram(steps), 0);
  EXPECT_THAT(log_.Entries(), ElementsAre("single instance"));
  EXPECT_EQ(uikit::FindWindowByClass(u"Halberd"), nullptr);
}

// Without the lock a second copy could not be told apart (both would save the same macro files):
// the program does not start, and its message names the folder and why the lock is not there.
TEST_F(ProgramTest, AStartWithoutTheSingleInstanceLockEndsWithAMessage) {
  RecordingSteps steps(log_, services_, *host_);
  steps.start = {platform::instance::StartPermission::NoLock, "/home/u/.local/share",
                 "the folder /home/u/.local/share can be written by other users in its group (group id 100, mode "
                 "0775; chmod g-w it)"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram(steps), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(log_.Entries(), ElementsAre("single instance"));
  EXPECT_EQ(uikit::FindWindowByClass(u"Halberd"), nullptr);
  EXPECT_EQ(err,
            "halberd: the single-instance lock cannot be taken: the folder /home/u/.local/share can be written by "
            "other users in its group (group id 100, mode 0775; chmod g-w it). Another copy could run beside this one "
            "and save the same macro files, so Halberd does not start\n");
}

// Runs `body` in a forked child that ends with _exit(body()); its exit code, or -1 when it did
// not exit.
int StartInChildProcess(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program's own start step, in other processes: the lock is beside the macro files, so a copy
// started without XDG_RUNTIME_DIR, with a temporary folder whose "halberd-<uid>" another user made
// (here a file in its place), neither runs beside the first copy nor is kept from starting once
// the first copy is gone.
TEST_F(ProgramTest, StartsThatShareTheMacroFilesExcludeEachOtherWhateverTheirRuntimeFolder) {
  std::filesystem::create_directories(root_ / "run");
  std::filesystem::create_directories(root_ / "tmp");
  apptest::WriteFile(root_ / "tmp" / ("halberd-" + std::to_string(::geteuid())), {1});
  auto permissionOf = [](ProgramSteps& steps) { return static_cast<int>(steps.AcquireSingleInstance().permission); };
  const auto withoutRuntimeFolder = [this] {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
  };

  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  std::fflush(nullptr);
  const pid_t first = ::fork();
  if (first == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    ProgramSteps steps;
    const char permission = static_cast<char>('0' + permissionOf(steps));
    (void)!::write(ready[1], &permission, 1);
    char c;
    (void)!::read(release[0], &c, 1);  // returns when the test closes the pipe
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char permission = 0;
  ASSERT_EQ(::read(ready[0], &permission, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(permission, '0' + static_cast<int>(platform::instance::StartPermission::Run));
  EXPECT_TRUE(std::filesystem::exists(root_ / "data" / "halberd.lock"));

  // The second start ends at once with 0, before anything else.
  const int second = StartInChildProcess([&] {
    withoutRuntimeFolder();
    class LockingSteps : public RecordingSteps {
     public:
      using RecordingSteps::RecordingSteps;
      platform::instance::StartCheck AcquireSingleInstance() override { return ProgramSteps::AcquireSingleInstance(); }
      void InstallCrashHandler() override { std::_Exit(7); }  // the start went on
    };
    LockingSteps steps(log_, services_, *host_);
    return RunProgram(steps);
  });
  EXPECT_EQ(second, 0) << "a second copy must see the first";

  ::close(release[1]);
  int status = 0;
  ::waitpid(first, &status, 0);
  EXPECT_EQ(StartInChildProcess([&] {
              withoutRuntimeFolder();
              ProgramSteps steps;
              return permissionOf(steps);
            }),
            static_cast<int>(platform::instance::StartPermission::Run))
      << "once the first copy is gone, the next one runs";
}

// A broken or missing main layout ends the program with 1 and a line on stderr that names the file
// and the line.
TEST_F(ProgramTest, AMainWindowThatCannotBeBuiltEndsTheProgramWithAMessage) {
  skin_->WriteLayout("main_frame.xml", "<Window>\n<Broken");
  RecordingSteps steps(log_, services_, *host_);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram(steps), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(log_.Entries(), ElementsAre("single instance", "crash handler", "ui kit", "main frame",
                                          "main window failed", "end ui kit, window gone"));
  EXPECT_THAT(err, ::testing::HasSubstr("halberd: the main window cannot be created: its layout "));
  EXPECT_THAT(err, ::testing::HasSubstr("main_frame.xml:2: "));

  std::filesystem::remove(skin_->Folder() / "XML" / "main_frame.xml");
  log_.Clear();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram(steps), 1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("main_frame.xml:0: cannot read the file"));
}

// Files that killed saves left behind are deleted at start, while this copy holds the lock; names
// that are not ours and symlinks stay.
TEST_F(ProgramTest, StaleTemporaryFilesOfKilledSavesAreRemovedAtStart) {
  platform::paths::ScopedFolderOverride runtime(platform::paths::Folder::Runtime, (root_ / "run").string());
  std::filesystem::create_directories(root_ / "run");
  ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  const auto data = root_ / "data" / "Corvane_MacroBin";
  const std::vector<std::filesystem::path> stale = {data / ".halberd-0123456789abcdef.tmp",
                                                    data / "MacroMouseT402Data" / ".halberd-fedcba9876543210.tmp",
                                                    root_ / "config" / "halberd" / ".halberd-00000000000000ff.tmp"};
  const std::vector<std::filesystem::path> kept = {data / ".halberd-notours.tmp", data / "MacroMouseT402Data.hex",
                                                   data / ".halberd-0123456789ABCDEF.tmp"};
  for (const auto& path : stale) apptest::WriteFile(path, {1, 2, 3});
  for (const auto& path : kept) apptest::WriteFile(path, {1});
  std::filesystem::create_symlink(data / "MacroMouseT402Data.hex", data / ".halberd-1111111111111111.tmp");

  class LockingSteps : public RecordingSteps {
   public:
    using RecordingSteps::RecordingSteps;
    platform::instance::StartCheck AcquireSingleInstance() override { return ProgramSteps::AcquireSingleInstance(); }
  };
  {
    // Without the lock nothing is deleted: another copy may be saving.
    RecordingSteps steps(log_, services_, *host_);
    steps.TidyUserFolders();
    for (const auto& path : stale) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  }
  LockingSteps steps(log_, services_, *host_);
  EXPECT_EQ(RunProgram(steps), 0);
  EXPECT_TRUE(platform::instance::HoldsSingleInstance());
  for (const auto& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::is_symlink(data / ".halberd-1111111111111111.tmp"));
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ProgramTest, FoldersOthersMayWriteToAreTraced) {
  const auto data = root_ / "data" / "Corvane_MacroBin";
  std::filesystem::create_directories(data);
  ::chmod(data.c_str(), 0777);
  ::chmod((root_ / "data").c_str(), 0775);
  // A folder its group may write to is the user's alone when that group is the user's private
  // group: give it a group of no entry, which counts as shared (only root may).
  const bool shared = ::geteuid() == 0;
  if (shared) {
    gid_t noEntry = 54321;
    while (::getgrgid(noEntry) != nullptr) ++noEntry;
    ASSERT_EQ(::chown((root_ / "data").c_str(), static_cast<uid_t>(-1), noEntry), 0);
  }
  platform::TraceCapture trace;
  RecordingSteps steps(log_, services_, *host_);
  steps.TidyUserFolders();
  EXPECT_THAT(trace.Text(), ::testing::HasSubstr("warning: the folder " + data.string() +
                                                 " can be written by other users (mode 0777)"));
  if (shared) {
    EXPECT_THAT(trace.Text(), ::testing::HasSubstr("warning: the folder " + (root_ / "data").string() +
                                                   " can be written by other users (mode 0775)"));
  }
  ::chmod(data.c_str(), 0700);
  ::chmod((root_ / "data").c_str(), 0700);
  platform::TraceCapture quiet;
  steps.TidyUserFolders();
  EXPECT_THAT(quiet.Text(), ::testing::Not(::testing::HasSubstr("warning: the folder " + data.string())));
}

// The simulation library comes from the program folder, and only for HALBERD_SIMULATE: a folder
// without it plugs nothing and says why; the build's folder plugs the devices named.
TEST_F(ProgramTest, SimulatedDevicesComeFromTheSimulationLibraryOfTheProgramFolder) {
  platform::simbus::UnplugAll();
  {
    platform::TraceCapture trace;
    EXPECT_EQ(LoadSimulationAndPlug(root_.string(), "T402"), -1);
    EXPECT_THAT(trace.Text(), ::testing::HasSubstr("HALBERD_SIMULATE=T402: the simulation library " + root_.string() +
                                                   "/libhalberd_simulate.so cannot be loaded"));
    EXPECT_TRUE(platform::simbus::Devices().empty());
  }
  EXPECT_EQ(LoadSimulationAndPlug(HALBERD_TEST_BIN_DIR, "T402, k27,T402"), 2);
  ASSERT_EQ(platform::simbus::Devices().size(), 2u);
  EXPECT_NE(platform::simbus::Find("T402"), nullptr);
  EXPECT_NE(platform::simbus::Find("K27"), nullptr);
  platform::simbus::UnplugAll();
}

// A macro folder that cannot be created (here its parent is a file) is told once, in a message
// box over the main window.
TEST_F(ProgramTest, AMacroFolderThatCannotBeCreatedIsToldOnceInAMessageBox) {
  TakeMacroFileProblem();
  apptest::WriteFile(root_ / "blocked", {1});
  ::setenv("XDG_DATA_HOME", (root_ / "blocked").c_str(), 1);
  std::vector<std::string> shown;
  host_->SetModalHandler([&](uikit::CWindowWnd& window) {
    auto& box = dynamic_cast<uikit::WindowImplBase&>(window);
    shown.push_back(Utf8(box.GetPaintManager().FindControl(u"label_display")->GetText()));
    host_->Click(box.GetPaintManager().FindControl(u"btn_ok"));
  });
  RecordingSteps steps(log_, services_, *host_);
  EXPECT_EQ(RunProgram(steps), 0);
  EXPECT_THAT(shown, ElementsAre(Utf8(LanguageText(u"*644"))));
  EXPECT_FALSE(TakeMacroFileProblem());
}

// The pages load their macro stores as they are built, one a turn of the message loop after the
// window is shown: a file a page cannot read then (here the keyboard's, a folder in its place) is
// told in the start's message box all the same, once.
TEST_F(ProgramTest, AMacroFileAPageCannotReadWhileItIsBuiltIsToldOnce) {
  TakeMacroFileProblem();
  factory_.RegisterDevicePage(DeviceModel::K27, [this](MainFrame* owner) -> DevicePage* {
    auto* page = new FakePage(owner, DeviceModel::K27, &log_);
    page->onBuild = [] { DataFileManager::GetInstance()->LoadKeyboardMacroFile(u"MacroKeyBoardData_R8x.hex"); };
    return page;
  });
  skin_->PlacePages({DeviceModel::K27});
  std::filesystem::create_directories(root_ / "data" / "Corvane_MacroBin" / "MacroKeyBoardData_R8x.hex");
  std::vector<std::string> shown;
  host_->SetModalHandler([&](uikit::CWindowWnd& window) {
    auto& box = dynamic_cast<uikit::WindowImplBase&>(window);
    shown.push_back(Utf8(box.GetPaintManager().FindControl(u"label_display")->GetText()));
    host_->Click(box.GetPaintManager().FindControl(u"btn_ok"));
  });
  RecordingSteps steps(log_, services_, *host_);
  EXPECT_EQ(RunProgram(steps), 0);
  EXPECT_THAT(log_.Starting("built"), ElementsAre("built K27"));
  // The box names the file, by its place in the macro data folder.
  EXPECT_THAT(shown, ElementsAre(Utf8(LanguageText(u"*341") + u"\nMacroKeyBoardData_R8x.hex")));
  EXPECT_FALSE(TakeMacroFileProblem());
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
