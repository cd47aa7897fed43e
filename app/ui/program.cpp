#include "app/ui/program.h"

#include <cstdlib>

#include "app/ui/mainframe.h"
#include "platform/crash.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "uikit/paintmanager.h"
#include "uikit/resources.h"
#include "uikit/window.h"

bool ProgramSteps::AcquireSingleInstance() { return platform::instance::AcquireSingleInstance("HALBERD"); }

void ProgramSteps::InstallCrashHandler() {
  // The report goes to the user's private runtime folder.
  if (!platform::crash::InstallCrashHandler()) platform::Trace("the crash report handler could not be installed");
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

void ProgramSteps::PlugSimulatedDevices(const std::string& list) {
  platform::Trace("HALBERD_SIMULATE=" + list + ": simulated devices are not part of this build");
}

MainFrame* ProgramSteps::MakeMainFrame() { return new MainFrame(); }

bool ProgramSteps::CreateMainWindow(MainFrame* frame) { return frame->CreateMainWindow() != nullptr; }

int ProgramSteps::RunMessageLoop() { return uikit::CPaintManagerUI::MessageLoop(); }

void ProgramSteps::EndUiKit() { uikit::CPaintManagerUI::Term(); }

int RunProgram(ProgramSteps& steps) {
  if (!steps.AcquireSingleInstance()) return 0;
  steps.InstallCrashHandler();
  steps.PrepareUiKit();
  // Simulated devices are plugged in before the main window exists, so its start-up read finds them.
  const std::string simulate = steps.SimulationRequest();
  if (!simulate.empty()) steps.PlugSimulatedDevices(simulate);
  MainFrame* frame = steps.MakeMainFrame();
  if (frame == nullptr || !steps.CreateMainWindow(frame)) {
    steps.EndUiKit();
    return 0;
  }
  const uikit::HWND window = frame->GetHWND();
  steps.RunMessageLoop();
  // A loop that ended while the main window still exists (the quit came from elsewhere) closes it
  // now, so that its jobs are waited for and its pages freed before the kit ends.
  if (uikit::CWindowWnd* left = uikit::WindowFromHandle(window)) left->DestroyWindow();
  steps.EndUiKit();
  return 0;
}
