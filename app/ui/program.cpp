#include "app/ui/program.h"

#include <cstdio>
#include <cstdlib>

#include "app/files/user_folders.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "app/ui/mainframe.h"
#include "app/ui/message_box.h"
#include "platform/crash.h"
#include "platform/instance.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "uikit/dialogbuilder.h"
#include "uikit/paintmanager.h"
#include "uikit/resources.h"
#include "uikit/window.h"

platform::instance::StartCheck ProgramSteps::AcquireSingleInstance() {
  return platform::instance::AcquireSingleInstance("HALBERD");
}

void ProgramSteps::InstallCrashHandler() {
  // The report goes to the user's private runtime folder.
  if (!platform::crash::InstallCrashHandler()) platform::Trace("the crash report handler could not be installed");
}

void ProgramSteps::TidyUserFolders() {
  // Another copy may be saving into these folders unless this one holds the lock.
  if (platform::instance::HoldsSingleInstance()) app::RemoveStaleSaveFiles(app::SaveFolders());
  app::FoldersWritableByOthers(app::PrivateFolders());
}

void ProgramSteps::PrepareUiKit() {
  const std::u16string programFolder = platform::FromUtf8(platform::paths::ProgramFolder()) + u"/";
  uikit::SetInstancePath(programFolder);
  uikit::SetResourcePath(programFolder + u"res/Skin/");
}

std::string ProgramSteps::SimulationRequest() {
  const char* list = std::getenv("HALBERD_SIMULATE");
  return list != nullptr ? std::string(list) : std::string();
}

int LoadSimulationAndPlug(const std::string& folder, const std::string& list) {
  const platform::library::Handle library = platform::library::Load(folder + "/" + kSimulationLibrary);
  using PlugFunction = int (*)(const char*);
  const auto plug = platform::library::FindFunction<PlugFunction>(library, kSimulationEntry);
  if (plug == nullptr) {
    platform::Trace("HALBERD_SIMULATE=" + list + ": the simulation library " + folder + "/" + kSimulationLibrary +
                    " cannot be loaded; no simulated device is plugged");
    return -1;
  }
  return plug(list.c_str());
}

void ProgramSteps::PlugSimulatedDevices(const std::string& list) {
  LoadSimulationAndPlug(platform::paths::ProgramFolder(), list);
}

MainFrame* ProgramSteps::MakeMainFrame() { return new MainFrame(); }

bool ProgramSteps::CreateMainWindow(MainFrame* frame) { return frame->CreateMainWindow() != nullptr; }

namespace {

// The pages load their macro stores while they are built, one a turn of the message loop after
// the window is shown: the problems are taken once every page is built, so a file found
// unreadable by the last page is told too. `turnsLeft` bounds the wait should a page never be built.
void TellFileProblemsOnceThePagesAreBuilt(MainFrame* frame, int turnsLeft) {
  frame->PostToUiThread([frame, turnsLeft] {
    if (!frame->PagesBuilt() && turnsLeft > 0) {
      TellFileProblemsOnceThePagesAreBuilt(frame, turnsLeft - 1);
      return;
    }
    const MacroFileProblems problems = TakeMacroFileProblems();
    if (!problems.Any()) return;
    // Over the main window, in the language chosen by then, naming the files.
    ShowPlainMessageBox(frame->GetHWND(), MacroFileProblemText(problems, MacroDataRoot.Copy()), LanguageText(u"*903"));
  });
}

}  // namespace

void ProgramSteps::ReportFileProblems(MainFrame* frame) { TellFileProblemsOnceThePagesAreBuilt(frame, 64); }

void ProgramSteps::ReportFatal(const std::string& message) {
  std::fprintf(stderr, "halberd: %s\n", message.c_str());
  std::fflush(stderr);
}

int ProgramSteps::RunMessageLoop() { return uikit::CPaintManagerUI::MessageLoop(); }

void ProgramSteps::EndUiKit() { uikit::CPaintManagerUI::Term(); }

int RunProgram(ProgramSteps& steps) {
  const platform::instance::StartCheck start = steps.AcquireSingleInstance();
  switch (start.permission) {
    case platform::instance::StartPermission::Run:
      break;
    case platform::instance::StartPermission::AnotherCopyRuns:
      return 0;
    case platform::instance::StartPermission::NoLock:
      steps.ReportFatal("the single-instance lock cannot be taken: " + start.refusal +
                        ". Another copy could run beside this one and save the same macro files, so Halberd does "
                        "not start");
      return 1;
  }
  steps.InstallCrashHandler();
  steps.TidyUserFolders();
  steps.PrepareUiKit();
  // Simulated devices are plugged in before the main window exists, so its start-up read finds them.
  const std::string simulate = steps.SimulationRequest();
  if (!simulate.empty()) steps.PlugSimulatedDevices(simulate);
  MainFrame* frame = steps.MakeMainFrame();
  if (frame == nullptr || !steps.CreateMainWindow(frame)) {
    const std::string why = uikit::CDialogBuilder::LastError();
    steps.ReportFatal("the main window cannot be created" + (why.empty() ? std::string() : ": its layout " + why) +
                      "; the program folder's res/Skin/ is incomplete or damaged");
    steps.EndUiKit();
    return 1;
  }
  steps.ReportFileProblems(frame);
  const uikit::HWND window = frame->GetHWND();
  steps.RunMessageLoop();
  // A loop that ended while the main window still exists (the quit came from elsewhere) closes it
  // now, so that its jobs are waited for and its pages freed before the kit ends.
  if (uikit::CWindowWnd* left = uikit::WindowFromHandle(window)) left->DestroyWindow();
  steps.EndUiKit();
  return 0;
}
