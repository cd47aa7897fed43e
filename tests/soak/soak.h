#pragma once
// The fault soak: a model's page inside the real main window (headless, virtual time), driven by
// scripted user operations while its simulated device fails every k-th transfer, is pulled out in
// the middle of a transfer and comes back late. After every operation the soak checks that
//   - the device memory stays valid (its checksums hold, where the model has them);
//   - every change the user made reaches the device, or the user is told that it did not: a
//     message box, or the page's device panel disabled because the device was lost (never silence);
// and at each quiet point (faults off, device back, commit pressed on models that keep changes
// until then) that the page shows no value the device does not hold.
//
// A model is one table (SoakModel): how to make and plug its device, the values its page shows
// and where its device keeps them (fields), and the user operations (operations). The engine
// runs any table; tests/soak/*_soak.cpp hold the tables and their tests.
//
// HALBERD_SOAK_OPERATIONS sets the number of operations per model (default 500, the CI run;
// scripts/soak runs 10000), HALBERD_SOAK_SEED the random seed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/stores/device_model.h"
#include "uikit/uikit.h"

class MainFrame;
class DevicePage;

namespace uikit {
class HeadlessHost;
}

namespace soak {

using Memory = std::vector<uint8_t>;

// The simulated device of a model, as the soak works it.
class SoakDevice {
 public:
  virtual ~SoakDevice() = default;
  virtual void Plug() = 0;
  virtual void Unplug() = 0;
  // A device that restarts comes back by itself once its time away has passed: lets that time
  // pass (virtual time). True when it came back.
  virtual bool AwaitReturn() = 0;
  virtual bool Plugged() const = 0;
  // Every k-th transfer (report) from now fails; k < 2 stops.
  virtual void FailEvery(int k) = 0;
  // Transfer (report) `n` from now pulls the device out while it runs; -1 cancels.
  virtual void UnplugAtTransfer(int n) = 0;
  virtual Memory Snapshot() const = 0;
  // The transfers (reports) an injected fault or pull has failed so far.
  virtual int FailedTransfers() = 0;
};

class Soak;

// One value that the page shows and the device keeps.
struct Field {
  std::string name;
  // What the page shows now (its controls, or its store where no control shows the value);
  // nothing when the page shows no such value at the moment.
  std::function<std::optional<int>(Soak&)> shown;
  // What the device holds.
  std::function<int(const Memory&)> held;
};

// One thing a user does on the page.
struct Operation {
  std::string name;
  int weight = 1;
  // Acts as the user does (clicks, sliders, dialogs) with values from soak.Rng(); returns the
  // fields it changed, or nothing when it could not act (a control the user cannot use now).
  std::function<std::optional<std::vector<std::string>>(Soak&)> run;
  // The page takes the change only when device work has run (a button dialog's task): what it
  // shows once the jobs are over is what the user asked for.
  bool deferred = false;
};

struct SoakModel {
  std::string name;  // "T402"
  DeviceModel model;
  std::function<std::unique_ptr<SoakDevice>()> makeDevice;
  std::string panel;  // the page's device panel ("device_Mouse_T402_page")
  // The write button of a model that keeps changes until it is pressed; empty when every change
  // is written at once.
  std::string writeButton;
  // A pull comes within this many transfers once it is due (about what a few operations make).
  int pullWithin = 120;
  std::vector<Field> fields;
  std::vector<Operation> operations;
  // What is wrong with a device memory ("" when nothing is).
  std::function<std::string(const Memory&)> memoryProblem;
  // Kinds of findings that are known faults of code outside the soak, reported but not failing
  // the run (each with the flag that names it in the model's table).
  std::vector<std::string> knownFaults;
};

// The kinds of findings.
inline constexpr char kWriteFailedSilently[] = "write failed without a message";
inline constexpr char kShownAfterSilentFailure[] = "page shows a value after a write that failed without a message";
inline constexpr char kChangeLost[] = "change lost without a message";
inline constexpr char kShownNotHeld[] = "page shows a value the device does not hold";
inline constexpr char kDamaged[] = "device memory damaged";
inline constexpr char kDamagedByPull[] = "device memory damaged by a pull in the middle of a write";
inline constexpr char kNotConnected[] = "page not connected";
inline constexpr char kNotConnectedDamaged[] = "page not connected to a device whose memory is damaged";

// What a run did and found.
struct Figures {
  int operations = 0;
  int skipped = 0;           // operations the user could not do (panel disabled, device away)
  int changes = 0;           // changed values checked against the device
  int reached = 0;           // ... that the device held
  int toldByMessage = 0;     // ... that did not, and a message box said so
  int toldByLostDevice = 0;  // ... that did not, and the page showed the device as lost
  int faultPeriods = 0;      // fault settings applied (every k-th transfer)
  int unplugs = 0;           // pulls in the middle of a transfer that happened
  int replugs = 0;           // plugged back late
  int quietChecks = 0;
  int userReplugs = 0;  // times the page stayed disconnected with its device there, and the user replugged
  double seconds = 0;
};

class Soak {
 public:
  explicit Soak(const SoakModel& model);
  ~Soak();
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  // Opens the main window with the device plugged; false (with a finding) when the page does
  // not come up connected, or the model has no page in this build.
  bool Open();
  // Runs `operations` operations; returns the findings (empty: none).
  std::vector<std::string> Run(int operations);
  const Figures& GetFigures() const { return figures_; }
  std::string Report() const;

  // ---- for the tables ----
  std::mt19937& Rng() { return rng_; }
  int Random(int low, int high);  // inclusive
  MainFrame& Frame() { return *frame_; }
  DevicePage* Page() const;
  uikit::HeadlessHost& Host() { return *host_; }
  SoakDevice& Device() { return *device_; }
  template <class T = uikit::CControlUI>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(FindControl(name));
  }
  // Whether the user can use the control: it exists and it and its parents are enabled.
  bool Usable(const std::string& name);
  // A notification as the control raises it when the user works it.
  void Notify(const std::string& name, const char16_t* type);
  // The slider moved to `value` and let go; false when the user cannot use it.
  bool SetSlider(const std::string& name, int value);
  // The option chosen (an option of a group becomes selected, notifications inside the call);
  // false when the user cannot, or when the option of a group is selected already.
  bool Choose(const std::string& name);
  // Item `item` of the combo chosen; false when the user cannot, or it is chosen already.
  bool ChooseItem(const std::string& combo, int item);
  // A click that opens a modal dialog: `script` runs inside the dialog's modal run.
  using DialogScript = std::function<void(uikit::CWindowWnd& dialog)>;
  bool ClickWithDialog(const std::string& name, DialogScript script);
  // Clicks a control of a dialog (real mouse messages at its centre).
  void ClickIn(uikit::CWindowWnd& dialog, const std::u16string& name);
  uikit::CControlUI* FindIn(uikit::CWindowWnd& dialog, const std::u16string& name);

 private:
  struct Pending {
    std::string field;
    int value = 0;
    int operation = 0;
    size_t messagesBefore = 0;
    int lostBefore = 0;
    int failedBefore = 0;
    bool writeAsked = false;  // commit models: the write button was pressed after the change
  };

  uikit::CControlUI* FindControl(const std::string& name);
  void Settle();
  void ScheduleFaults(int index);
  void Evaluate(int index);
  // Notes damage to the device memory. Damage a pull caused is a finding only when the device,
  // back, is repaired without a message, or is still damaged at a quiet check (`quiet`).
  void CheckMemory(int index, bool pulled, bool quiet = false);
  // Notes a pull in the middle of a transfer that happened during the operation.
  bool NotePull(int index);
  void QuietCheck(int index);
  bool PressWrite();
  bool PanelEnabled();
  const Field* FieldNamed(const std::string& name) const;
  bool IsKnown(const std::string& kind) const;
  void Find(int index, const std::string& kind, const std::string& what);

  const SoakModel& model_;
  std::mt19937 rng_;
  std::unique_ptr<uikit::HeadlessHost> host_;
  MainFrame* frame_ = nullptr;
  uikit::HWND window_ = nullptr;
  std::unique_ptr<SoakDevice> device_;
  DialogScript dialogScript_;
  std::vector<std::string> messages_;  // texts of the message boxes shown
  int lostCount_ = 0;                  // the model's lost notifications seen
  std::vector<Pending> pending_;
  std::vector<std::string> findings_;
  Figures figures_;
  int returnAfter_ = -1;  // the operation index after which the pulled device comes back
  bool unplugArmed_ = false;
  int disconnectedOps_ = 0;
  std::string memoryProblemSeen_;
  // Damage a pull caused, waiting for the page's answer once the device is back.
  struct PullDamage {
    int operation = 0;
    std::string problem;
    size_t messagesBefore = 0;
  };
  std::optional<PullDamage> pullDamage_;
  // A write failed without a message since the last quiet check.
  bool silentSinceQuiet_ = false;
};

// A control name: "%s" is the model suffix, "%d" the number.
std::string Name(std::string pattern, const std::string& suffix, int n = 0);

// The number of operations per model (HALBERD_SOAK_OPERATIONS, default 500).
int OperationsPerModel();

// The T-model memory's checksums (blocks A and B, the key tables in use, the LED record).
std::string TModelMemoryProblem(const Memory& memory, bool newLayout);

}  // namespace soak
