#pragma once
// The program's start-up and shut-down, in order:
//   1. only one copy runs: a second start ends at once with 0, showing nothing;
//   2. the crash report handler is installed;
//   3. the UI kit is prepared: its window system, the program folder as its instance path and
//      <program folder>/res/Skin/ as its skin folder;
//   4. with HALBERD_SIMULATE set, the simulated devices it names are plugged in;
//   5. the main window is created (1310 by 749 pixels at 0,0; it centres and shows itself);
//   6. the UI kit's message loop runs until the main window is gone;
//   7. the UI kit is ended.
// Every step is a virtual function, so tests can watch the order and replace what they must.

#include <string>

class MainFrame;

class ProgramSteps {
 public:
  virtual ~ProgramSteps() = default;
  // False when another copy of the program runs.
  virtual bool AcquireSingleInstance();
  virtual void InstallCrashHandler();
  virtual void PrepareUiKit();
  // The value of HALBERD_SIMULATE, empty when it is not set.
  virtual std::string SimulationRequest();
  virtual void PlugSimulatedDevices(const std::string& list);
  // The main frame object, or null when it cannot be made.
  virtual MainFrame* MakeMainFrame();
  // Creates the main window; false when it could not be created (the frame is then gone).
  virtual bool CreateMainWindow(MainFrame* frame);
  virtual int RunMessageLoop();
  virtual void EndUiKit();
};

// Runs the program through `steps`; returns 0 in every case.
int RunProgram(ProgramSteps& steps);
