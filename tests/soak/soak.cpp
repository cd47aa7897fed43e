#include "soak.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "app/ui/device_page.h"
#include "app/ui/mainframe.h"
#include "app/ui/mainframe_messages.h"
#include "devicelib/memory_map.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/common/device_return.h"
#include "uikit/headless.h"
#include "uikit/runtime.h"

namespace soak {

namespace fs = std::filesystem;

namespace {

const fs::path kProgramFolder = HALBERD_TEST_BIN_DIR;
const fs::path kTmp = HALBERD_TEST_TMP_DIR;

std::string A(const std::u16string& s) { return platform::ToUtf8(s); }

// Findings of one kind beyond this many are counted, not listed.
constexpr size_t kListedPerKind = 5;
// Operations between two settings of the transfer faults, and between two quiet points.
constexpr int kFaultPeriod = 25;
constexpr int kQuietPeriod = 100;

}  // namespace

// HALBERD_SOAK_LOG=1 writes each operation and event to standard error (to follow a finding).
bool Logging() {
  static const bool on = std::getenv("HALBERD_SOAK_LOG") != nullptr;
  return on;
}

void Log(const std::string& line) {
  if (Logging()) std::fprintf(stderr, "soak: %s\n", line.c_str());
}

std::string Name(std::string pattern, const std::string& suffix, int n) {
  for (size_t at = pattern.find("%s"); at != std::string::npos; at = pattern.find("%s")) pattern.replace(at, 2, suffix);
  for (size_t at = pattern.find("%d"); at != std::string::npos; at = pattern.find("%d")) {
    pattern.replace(at, 2, std::to_string(n));
  }
  return pattern;
}

int OperationsPerModel() {
  if (const char* text = std::getenv("HALBERD_SOAK_OPERATIONS")) {
    const int n = std::atoi(text);
    if (n > 0) return n;
  }
  return 500;
}

std::string TModelMemoryProblem(const Memory& memory, bool newLayout) {
  using namespace t402;
  if (memory.size() != static_cast<size_t>(kMemorySize))
    return "the memory is " + std::to_string(memory.size()) + " bytes";
  auto bad = [&](Region r) { return !ChecksumMatches(memory.data() + r.address, static_cast<size_t>(r.length)); };
  if (bad(kBlockA)) return "block A's checksum does not match";
  if (bad(kBlockB)) return "block B's checksum does not match";
  for (int t = 0; t < (newLayout ? 2 : 3); ++t) {
    if (bad(kKeyTable[t])) return "key table " + std::to_string(t + 1) + "'s checksum does not match";
  }
  if (Checksum(memory.data() + kLedRecord.address + 8, 7) != memory[kLedRecord.address + 15]) {
    return "the LED record's checksum does not match";
  }
  return "";
}

// ---------------------------------------------------------------------------------------------
// Set-up

Soak::Soak(const SoakModel& model) : model_(model) {
  uint32_t seed = 20250;
  if (const char* text = std::getenv("HALBERD_SOAK_SEED"))
    seed = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  rng_.seed(seed);

  fs::create_directories(kTmp / "no-hidraw");
  platform::hid::hidraw::SetDeviceFolder((kTmp / "no-hidraw").string());
  // Folders of this process's own: CTest runs the models as parallel processes.
  const fs::path own = kTmp / ("soak-" + model_.name + "-" + std::to_string(getpid()));
  fs::remove_all(own);
  setenv("XDG_DATA_HOME", (own / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
  platform::simbus::UnplugAll();
  DeviceResetPending_T402 = 0;
  host_ = std::make_unique<uikit::HeadlessHost>();
  uikit::SetInstancePath(platform::FromUtf8(kProgramFolder.string() + "/"));
  uikit::SetResourcePath(platform::FromUtf8(kProgramFolder.string() + "/res/Skin/"));
  ProgramFolder.Set(kProgramFolder);

  // Message boxes: their texts are kept and they are answered with OK. A dialog opened by an
  // operation runs the operation's script.
  host_->SetModalHandler([this](uikit::CWindowWnd& window) {
    if (dialogScript_) {
      DialogScript script = std::move(dialogScript_);
      dialogScript_ = nullptr;
      script(window);
      return;
    }
    auto* box = dynamic_cast<uikit::WindowImplBase*>(&window);
    if (box == nullptr) return;
    uikit::CControlUI* text = box->GetPaintManager().FindControl(u"label_display");
    messages_.push_back(text != nullptr ? A(text->GetText()) : std::string("(a box without text)"));
    Log("message box: " + messages_.back());
    if (uikit::CControlUI* ok = box->GetPaintManager().FindControl(u"btn_ok")) host_->Click(ok);
  });
}

Soak::~Soak() {
  if (frame_ != nullptr && uikit::IsWindow(window_)) {
    frame_->WaitForJobs();
    host_->Pump();
    frame_->Close(1);
    host_->Pump();
  }
  sim::CancelReturns();
  platform::simbus::UnplugAll();
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  if (model_.model == DeviceModel::T402) {
    dll.Device_SetCallBack_T402(nullptr, nullptr);
    dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
  } else if (model_.model == DeviceModel::R8X) {
    dll.Device_SetCallBack_R8X(nullptr, nullptr);
    dll.InitMCUDevice_R8X(productline::kMakerVendorId, productline::kR8xProductId);
  }
  host_->Pump();
  uikit::runtime::ClearPostedMessages();
  uikit::runtime::ResetQuit();
  host_.reset();
}

bool Soak::Open() {
  device_ = model_.makeDevice();
  device_->Plug();
  MainFrame::Services services;
  services.watchKernelDevices = false;
  // The keyboard's write notice is a notice, not a failure: answered, not counted.
  services.plainMessageBox = [](const std::u16string&, const std::u16string&) {};
  frame_ = new MainFrame(services);
  const uikit::UINT lost = mainframe::LostMessage(model_.model);
  frame_->SetMessageObserver([this, lost](uikit::UINT message, uikit::WPARAM, uikit::LPARAM) {
    if (message == lost) ++lostCount_;
  });
  window_ = frame_->CreateMainWindow();
  if (window_ == nullptr) {
    Find(0, "setup", "the main window could not be created");
    return false;
  }
  Settle();
  if (Page() == nullptr) return false;
  if (Page()->m_iConnected != 1 || !PanelEnabled()) {
    Find(0, "setup", "the page is not connected after the start-up read");
    return false;
  }
  return true;
}

DevicePage* Soak::Page() const { return frame_ != nullptr ? frame_->Page(model_.model) : nullptr; }

// ---------------------------------------------------------------------------------------------
// What the user does

int Soak::Random(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

uikit::CControlUI* Soak::FindControl(const std::string& name) {
  return frame_->GetPaintManager().FindControl(platform::FromUtf8(name));
}

bool Soak::Usable(const std::string& name) {
  uikit::CControlUI* control = FindControl(name);
  return control != nullptr && control->IsEnabled();
}

void Soak::Notify(const std::string& name, const char16_t* type) {
  frame_->GetPaintManager().SendNotify(FindControl(name), type);
}

bool Soak::SetSlider(const std::string& name, int value) {
  auto* slider = Find<uikit::CSliderUI>(name);
  if (slider == nullptr || !slider->IsEnabled()) return false;
  slider->SetValue(std::clamp(value, slider->GetMinValue(), slider->GetMaxValue()));
  Notify(name, u"valuechanging");
  Notify(name, u"valuechanged");
  return true;
}

bool Soak::Choose(const std::string& name) {
  auto* option = Find<uikit::COptionUI>(name);
  if (option == nullptr || !option->IsEnabled()) return false;
  // An option of a group that is selected already changes nothing.
  if (!option->GetGroup().empty() && option->IsSelected()) return false;
  option->Selected(option->GetGroup().empty() ? !option->IsSelected() : true, true);
  return true;
}

bool Soak::ChooseItem(const std::string& combo, int item) {
  auto* box = Find<uikit::CComboUI>(combo);
  if (box == nullptr || !box->IsEnabled() || item < 0 || item >= box->GetCount() || item == box->GetCurSel()) {
    return false;
  }
  box->SelectItem(item, true);
  return true;
}

bool Soak::ClickWithDialog(const std::string& name, DialogScript script) {
  if (!Usable(name)) return false;
  dialogScript_ = std::move(script);
  Notify(name, u"click");
  const bool ran = !dialogScript_;
  dialogScript_ = nullptr;
  return ran;
}

uikit::CControlUI* Soak::FindIn(uikit::CWindowWnd& dialog, const std::u16string& name) {
  auto* window = dynamic_cast<uikit::WindowImplBase*>(&dialog);
  return window != nullptr ? window->GetPaintManager().FindControl(name) : nullptr;
}

void Soak::ClickIn(uikit::CWindowWnd& dialog, const std::u16string& name) {
  if (uikit::CControlUI* control = FindIn(dialog, name)) host_->Click(control);
}

// ---------------------------------------------------------------------------------------------
// The run

void Soak::Settle() {
  // Lets the jobs run out and the window handle what they posted, until nothing is left to do.
  for (int round = 0; round < 400; ++round) {
    host_->Pump();
    frame_->WaitForJobs();
    host_->Pump();
    if (!frame_->DeviceJobRunning() && frame_->PendingTasks() == 0 && frame_->PendingWrites().empty() &&
        !frame_->ArrivalPending() && DeviceResetPending_T402.load() == 0) {
      host_->Pump();
      if (frame_->DeviceJobRunning()) continue;
      // A device that restarted (a factory profile applied on a read) comes back after its time
      // away: that time passes too, and its arrival is handled.
      if (!device_->AwaitReturn()) return;
    }
  }
  Find(figures_.operations, "stall", "the device jobs did not come to an end");
}

bool Soak::PanelEnabled() {
  uikit::CControlUI* panel = FindControl(model_.panel);
  return panel != nullptr && panel->IsEnabled();
}

const Field* Soak::FieldNamed(const std::string& name) const {
  for (const Field& field : model_.fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

void Soak::Find(int index, const std::string& kind, const std::string& what) {
  const std::string line = "operation " + std::to_string(index) + ": " + what;
  findings_.push_back(kind + "\t" + line);
  Log("FINDING " + kind + ": " + line);
}

void Soak::ScheduleFaults(int index) {
  if (index % kFaultPeriod == 0) {
    // Mostly without faults; otherwise every k-th transfer fails, from every second on.
    static constexpr int kPeriods[] = {0, 0, 0, 2, 3, 7, 13, 31, 61, 127};
    const int k = kPeriods[Random(0, static_cast<int>(std::size(kPeriods)) - 1)];
    device_->FailEvery(k);
    if (k >= 2) ++figures_.faultPeriods;
    Log("every " + std::to_string(k) + "th transfer fails");
  }
  if (!device_->Plugged() && returnAfter_ >= 0 && index >= returnAfter_) {
    returnAfter_ = -1;
    Log("the device comes back");
    device_->Plug();
    ++figures_.replugs;
    Settle();
  }
  if (device_->Plugged() && (Page()->m_iConnected.load() != 1 || !PanelEnabled())) {
    // The device is there and the page shows it as gone or unusable (a read failed, a restart's
    // reconnection failed): after a while the user pulls it out and plugs it in again.
    if (++disconnectedOps_ >= 2) {
      disconnectedOps_ = 0;
      Log("the user plugs the device in again");
      ++figures_.userReplugs;
      device_->Unplug();
      Settle();
      device_->Plug();
      Settle();
    }
  } else {
    disconnectedOps_ = 0;
  }
  if (!unplugArmed_ && device_->Plugged() && Random(0, 19) == 0) {
    const int n = Random(0, model_.pullWithin);
    device_->UnplugAtTransfer(n);
    unplugArmed_ = true;
    Log("transfer " + std::to_string(n) + " from now pulls the device out");
  }
}

bool Soak::NotePull(int index) {
  if (!unplugArmed_ || device_->Plugged()) return false;
  // Pulled out in the middle of a transfer: it comes back late, after up to three operations.
  unplugArmed_ = false;
  ++figures_.unplugs;
  returnAfter_ = index + Random(0, 3);
  Log("pulled out in the middle of a transfer");
  return true;
}

void Soak::Evaluate(int index) {
  const Memory memory = device_->Snapshot();
  const bool lostNow = !PanelEnabled() || Page()->m_iConnected.load() != 1;
  for (auto p = pending_.begin(); p != pending_.end();) {
    if (!model_.writeButton.empty() && !p->writeAsked) {
      // Kept for the write button; a device lost meanwhile is read again when it comes back.
      if (lostCount_ > p->lostBefore) {
        ++figures_.toldByLostDevice;
        p = pending_.erase(p);
      } else {
        ++p;
      }
      continue;
    }
    const Field* field = FieldNamed(p->field);
    const int held = field->held(memory);
    if (held == p->value) {
      ++figures_.reached;
    } else if (messages_.size() > p->messagesBefore) {
      ++figures_.toldByMessage;
    } else if (lostCount_ > p->lostBefore || lostNow) {
      ++figures_.toldByLostDevice;
    } else {
      // A transfer failed meanwhile: the write failed and the page did not say so. Without a
      // failed transfer the change was lost some other way.
      const bool faultHit = device_->FailedTransfers() > p->failedBefore;
      Find(index, faultHit ? kWriteFailedSilently : kChangeLost,
           "operation " + std::to_string(p->operation) + " set " + p->field + " to " + std::to_string(p->value) +
               "; the device holds " + std::to_string(held) + ", and the page says nothing");
      if (faultHit) silentSinceQuiet_ = true;
    }
    p = pending_.erase(p);
  }
}

void Soak::CheckMemory(int index, bool pulled, bool quiet) {
  const std::string problem = model_.memoryProblem ? model_.memoryProblem(device_->Snapshot()) : "";
  if (!problem.empty() && problem != memoryProblemSeen_) {
    if (pulled) {
      // A pull in the middle of a block write damages what the device stores: no page can prevent
      // that. What counts is the answer once the device is back: the memory repaired, and the user
      // told that the settings were replaced.
      if (!pullDamage_) pullDamage_ = PullDamage{index, problem, messages_.size()};
    } else {
      Find(index, kDamaged, problem);
    }
  }
  if (pullDamage_ && device_->Plugged()) {
    const std::string what = "operation " + std::to_string(pullDamage_->operation) + " left " + pullDamage_->problem;
    if (problem.empty()) {
      if (messages_.size() <= pullDamage_->messagesBefore) {
        Find(index, kDamagedByPull, what + "; the device was repaired without a message");
      }
      pullDamage_.reset();
    } else if (quiet) {
      Find(index, kDamagedByPull, what + "; the device is still damaged at the quiet check");
      pullDamage_.reset();
    }
  }
  memoryProblemSeen_ = problem;
}

bool Soak::PressWrite() {
  if (model_.writeButton.empty() || !Usable(model_.writeButton)) return false;
  for (Pending& p : pending_) p.writeAsked = true;
  Notify(model_.writeButton, u"click");
  return true;
}

void Soak::QuietCheck(int index) {
  ++figures_.quietChecks;
  device_->FailEvery(0);
  device_->UnplugAtTransfer(-1);
  unplugArmed_ = false;
  returnAfter_ = -1;
  if (!device_->Plugged()) {
    device_->Plug();
    ++figures_.replugs;
  }
  Settle();
  Log("quiet check");
  if (Page()->m_iConnected.load() != 1 || !PanelEnabled()) {
    // The device is there but the page is not connected (a read failed while the device stayed
    // plugged): the user pulls it out and plugs it in again.
    ++figures_.userReplugs;
    device_->Unplug();
    Settle();
    device_->Plug();
    Settle();
    if (Page()->m_iConnected.load() != 1 || !PanelEnabled()) {
      const std::string problem = model_.memoryProblem ? model_.memoryProblem(device_->Snapshot()) : "";
      if (problem.empty()) {
        Find(index, kNotConnected,
             std::string("the page stays disconnected after the device was plugged in again (connected flag ") +
                 std::to_string(Page()->m_iConnected.load()) + ", panel " + (PanelEnabled() ? "enabled" : "disabled") +
                 ", restart pending " + std::to_string(DeviceResetPending_T402.load()) + ")");
      } else {
        Find(index, kNotConnectedDamaged,
             "the page stays disconnected after the device was plugged in again: " + problem);
      }
      return;
    }
  }
  if (!model_.writeButton.empty() && PressWrite()) Settle();
  Evaluate(index);
  CheckMemory(index, false, true);
  if (!PanelEnabled()) {
    Find(index, "panel disabled", "the device panel stays disabled with the device connected and no fault");
    return;
  }
  const Memory memory = device_->Snapshot();
  bool differs = false;
  for (const Field& field : model_.fields) {
    const std::optional<int> shown = field.shown(*this);
    if (!shown) continue;
    const int held = field.held(memory);
    if (*shown != held) {
      // After a write that failed without a message the page may show stale values anywhere
      // that write touched; otherwise nothing explains the difference.
      Find(index, silentSinceQuiet_ ? kShownAfterSilentFailure : kShownNotHeld,
           field.name + ": the page shows " + std::to_string(*shown) + ", the device holds " + std::to_string(held));
      differs = true;
    }
  }
  silentSinceQuiet_ = false;
  if (differs) {
    // The user pulls the device out and plugs it in again: the page reads it whole, and the next
    // quiet check starts from a page that shows the device.
    device_->Unplug();
    Settle();
    device_->Plug();
    Settle();
  }
}

std::vector<std::string> Soak::Run(int operations) {
  const auto start = std::chrono::steady_clock::now();
  int totalWeight = 0;
  for (const Operation& op : model_.operations) totalWeight += op.weight;
  for (int index = 1; index <= operations; ++index) {
    ScheduleFaults(index);
    int pick = Random(1, totalWeight);
    const Operation* op = &model_.operations.front();
    for (const Operation& candidate : model_.operations) {
      pick -= candidate.weight;
      if (pick <= 0) {
        op = &candidate;
        break;
      }
    }
    ++figures_.operations;
    const size_t messagesBefore = messages_.size();
    const int lostBefore = lostCount_;
    const int failedBefore = device_->FailedTransfers();
    std::optional<std::vector<std::string>> changed;
    if (PanelEnabled() && Page()->m_iConnected.load() == 1) changed = op->run(*this);
    if (Logging()) {
      std::string fields;
      for (const std::string& name : changed.value_or(std::vector<std::string>{})) fields += " [" + name + "]";
      Log("operation " + std::to_string(index) + ": " + op->name + (changed ? fields : " (skipped)"));
    }
    // The page takes some changes on the UI thread after the user's action (a dialog's result):
    // what it shows then is what the user asked for.
    host_->Pump();
    bool writePressed = false;
    auto note = [&](const std::vector<std::string>& names) {
      for (const std::string& name : names) {
        const Field* field = FieldNamed(name);
        if (field == nullptr) {
          Find(index, "table", op->name + " names a field the model does not have: " + name);
          continue;
        }
        const std::optional<int> value = field->shown(*this);
        if (!value) continue;
        // Only the newest change of a value counts (a write pressed after a dialog's change, in
        // the same operation, carried the newest).
        std::erase_if(pending_, [&](const Pending& p) { return p.field == name; });
        pending_.push_back(Pending{name, *value, index, messagesBefore, lostBefore, failedBefore, writePressed});
        ++figures_.changes;
      }
    };
    if (!changed) {
      ++figures_.skipped;
    } else if (!op->deferred) {
      note(*changed);
    }
    // Models that keep their changes: the user presses the write button now and then.
    if (!model_.writeButton.empty() && !pending_.empty() && Random(0, 3) == 0) writePressed = PressWrite();
    Settle();
    const bool pulled = NotePull(index);
    if (changed && op->deferred) note(*changed);
    Evaluate(index);
    CheckMemory(index, pulled);
    if (index % kQuietPeriod == 0 || index == operations) QuietCheck(index);
  }
  figures_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<std::string> unknown;
  for (const std::string& finding : findings_) {
    if (!IsKnown(finding.substr(0, finding.find('\t')))) unknown.push_back(finding);
  }
  return unknown;
}

bool Soak::IsKnown(const std::string& kind) const {
  return std::find(model_.knownFaults.begin(), model_.knownFaults.end(), kind) != model_.knownFaults.end();
}

std::string Soak::Report() const {
  std::ostringstream out;
  const Figures& f = figures_;
  out << model_.name << ": " << f.operations << " operations (" << f.skipped << " while the page could not be used), "
      << f.changes << " changes checked: " << f.reached << " reached the device, " << f.toldByMessage
      << " failed with a message, " << f.toldByLostDevice << " failed with the device shown as lost; " << f.faultPeriods
      << " fault periods, " << f.unplugs << " pulls in mid-transfer, " << f.replugs << " late returns, "
      << f.quietChecks << " quiet checks (" << f.userReplugs << " needed a replug); " << findings_.size()
      << " findings; " << f.seconds << " s\n";
  std::map<std::string, size_t> kinds;
  for (const std::string& finding : findings_) {
    const std::string kind = finding.substr(0, finding.find('\t'));
    const std::string label = IsKnown(kind) ? kind + " (known)" : kind;
    if (kinds[kind]++ < kListedPerKind) out << "  " << label << ": " << finding.substr(finding.find('\t') + 1) << "\n";
  }
  for (const auto& [kind, count] : kinds) {
    if (count > kListedPerKind)
      out << "  " << (IsKnown(kind) ? kind + " (known)" : kind) << ": " << count << " in all\n";
  }
  return out.str();
}

}  // namespace soak
