#pragma once
// The program's start-up and shut-down, in order:
//   1. only one copy runs: a second start ends at once with 0, showing nothing; when the
//      single-instance lock cannot be had (its folder, the user's data folder, is unfit), the
//      program names the folder and says why on stderr and ends with 1 (it could not tell a second
//      copy, which would save the same macro files, from the first);
//   2. the crash report handler is installed;
//   3. the user's folders are tidied: temporary files that killed saves left are deleted (only
//      while this copy holds the single-instance lock), and folders others may write to are traced;
//   4. the UI kit is prepared: its window system, the program folder as its instance path and
//      <program folder>/res/Skin/ as its skin folder;
//   5. with HALBERD_SIMULATE set, the simulated devices it names are plugged in: the simulation
//      library (libhalberd_simulate.so, with the simulated devices it links) is loaded from the
//      program folder then, and only then, so a run with real devices carries none of it;
//   6. the main window is created (1310 by 749 pixels at 0,0; it centres and shows itself); when
//      it cannot be (its layout is missing or broken), the program says why on stderr and ends
//      with 1;
//   7. macro files that could not be read, or a macro folder that could not be created, are told
//      to the user in one message box, once the message loop has built every page (the pages load
//      their macro stores as they are built);
//   8. the UI kit's message loop runs until the main window is gone;
//   9. the UI kit is ended.
// Every step is a virtual function, so tests can watch the order and replace what they must.

#include <string>

#include "platform/instance.h"

class MainFrame;

class ProgramSteps {
 public:
  virtual ~ProgramSteps() = default;
  // Run, AnotherCopyRuns when another copy of the program runs, NoLock (with the folder and why)
  // when no lock could be had.
  virtual platform::instance::StartCheck AcquireSingleInstance();
  virtual void InstallCrashHandler();
  // Step 3; does nothing of the deleting unless this process holds the single-instance lock.
  virtual void TidyUserFolders();
  virtual void PrepareUiKit();
  // The value of HALBERD_SIMULATE, empty when it is not set.
  virtual std::string SimulationRequest();
  // Loads the simulation library from the program folder and plugs the devices of `list`.
  virtual void PlugSimulatedDevices(const std::string& list);
  // The main frame object, or null when it cannot be made.
  virtual MainFrame* MakeMainFrame();
  // Creates the main window; false when it could not be created (the frame is then gone).
  virtual bool CreateMainWindow(MainFrame* frame);
  // Step 7: posts the message box to the main window's UI thread, shown once the pages are built
  // when problems were noted by then.
  virtual void ReportFileProblems(MainFrame* frame);
  virtual int RunMessageLoop();
  virtual void EndUiKit();
  // Why the program cannot run: one line on stderr.
  virtual void ReportFatal(const std::string& message);
};

// The file name of the simulation library in the program folder, and its one export:
// int HalberdPlugSimulatedDevices(const char* list), which plugs the devices `list` names (as
// HALBERD_SIMULATE spells them) and returns how many it plugged.
inline constexpr const char* kSimulationLibrary = "libhalberd_simulate.so";
inline constexpr const char* kSimulationEntry = "HalberdPlugSimulatedDevices";

// Loads the simulation library from `folder` (an absolute path) and plugs the devices of `list`:
// the number plugged, or -1 (traced) when the library or its export cannot be loaded.
int LoadSimulationAndPlug(const std::string& folder, const std::string& list);

// Runs the program through `steps`: 0 after a normal end or a second start, 1 when no
// single-instance lock could be had or the main window could not be created.
int RunProgram(ProgramSteps& steps);
