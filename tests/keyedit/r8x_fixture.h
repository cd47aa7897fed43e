#pragma once
// A simulated R8X or R8X_Driver mouse on the bus, read into the shared stores through the stand-in
// library and the family's device operations as the page's read does; a headless UI host in
// virtual time with the program's skin; the messages and colour choices the editors ask for,
// recorded; and a device task runner that keeps tasks until the test runs them.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/files/file_helpers.h"
#include "app/stores/shared_stores.h"
#include "app/ui/device_tasks.h"
#include "keyedit/r8x_key_edit.h"
#include "pages/common/dialog_services.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/common/call_log.h"
#include "sim/common/device_return.h"
#include "sim/r8x/r8x_device.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "uikit/headless.h"
#include "uikit/list.h"
#include "uikit/paintmanager.h"
#include "uikit/treeview.h"

namespace r8xtest {

using keyedit::R8xRecord;

inline DLLFunctionManager& Dll() {
  static DLLFunctionManager* dll = [] {
    ProgramFolder.Set(std::filesystem::path(HALBERD_TEST_BIN_DIR));
    return DLLFunctionManager::GetInstance();
  }();
  return *dll;
}

inline void ResetStores() {
  DeviceSettings_R8X.Set({});
  DeviceSettings_R8X_Driver.Set({});
  DeviceMacroBuffers_R8X.Set({});
  DeviceMacroBuffers_R8X_Driver.Set({});
  for (DeviceModel m : {DeviceModel::R8X, DeviceModel::R8X_Driver}) {
    MacroFileListOf(m).Set({});
    MacroFolderStoreOf(m).Set({});
    MacroFolderPageFlagOf(m) = 0;
  }
}

// An R8X macro of `length` data bytes as the macro files keep it: loop-end flag, the number of
// bytes that follow, steps, and the checksum last.
inline MacroItemPtr R8xMacro(std::u16string name, size_t length, uint8_t loopEnd = 0) {
  std::vector<uint8_t> data(length, 0);
  data[0] = loopEnd;
  data[1] = static_cast<uint8_t>(length - 2);
  for (size_t i = 2; i + 1 < length; ++i) data[i] = static_cast<uint8_t>(0x80 + (i % 0x30));
  data[length - 1] = CalcMacroChecksum(std::span<const uint8_t>(data.data(), length - 1));
  return MakeMacroItem(std::move(name), std::move(data));
}

// An R8X_Driver macro as the macro files keep it: the whole 2016-byte field, a 16-bit length.
inline MacroItemPtr DriverMacro(std::u16string name, size_t used, uint8_t loopEnd = 0) {
  std::vector<uint8_t> data(2016, 0);
  data[0] = loopEnd;
  data[1] = static_cast<uint8_t>((used - 3) >> 8);
  data[2] = static_cast<uint8_t>(used - 3);
  for (size_t i = 3; i + 1 < used; ++i) data[i] = static_cast<uint8_t>(0x80 + (i % 0x30));
  data[used - 1] = CalcMacroChecksum(std::span<const uint8_t>(data.data(), used - 1));
  return MakeMacroItem(std::move(name), std::move(data));
}

inline std::array<int, 3> Bytes(const R8xRecord& r) { return {r.Class, r.Flags, r.Value}; }

// A device task runner that keeps the tasks, replacing a waiting task of the same model and key as
// the main window does, until the test runs them.
class HeldTasks {
 public:
  HeldTasks() {
    id_ = SetDeviceTaskRunner([this](DeviceModel model, DeviceTask task) {
      if (!task.coalesceKey.empty()) {
        for (Entry& waiting : tasks_) {
          if (waiting.model == model && waiting.task.coalesceKey == task.coalesceKey) {
            waiting.task = std::move(task);
            return;
          }
        }
      }
      tasks_.push_back(Entry{model, std::move(task)});
    });
  }
  ~HeldTasks() { ClearDeviceTaskRunner(id_); }
  size_t Waiting() const { return tasks_.size(); }
  std::u16string KeyOf(size_t i) const { return tasks_[i].task.coalesceKey; }
  // Runs the oldest task (work, then its completion); false when none waits.
  bool RunNext() {
    if (tasks_.empty()) return false;
    Entry entry = std::move(tasks_.front());
    tasks_.pop_front();
    const bool ok = entry.task.work ? entry.task.work() : true;
    if (entry.task.done) entry.task.done(ok);
    return true;
  }

 private:
  struct Entry {
    DeviceModel model;
    DeviceTask task;
  };
  std::deque<Entry> tasks_;
  int id_ = 0;
};

// The mouse and the stores, without a UI backend.
class R8xDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    Dll();  // the program's libraries, bound before any editor asks for them
    ResetStores();
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    std::filesystem::create_directories(NodeFolder());
    platform::hid::hidraw::SetDeviceFolder(NodeFolder());
    uikit::CPaintManagerUI::SetResourcePath(platform::FromUtf8(std::string(HALBERD_TEST_BIN_DIR) + "/res/Skin/"));
    pages::SetWarningPresenter([this](uikit::HWND, std::u16string_view id) { warnings_.emplace_back(id); });
    pages::SetColorChooser([this](uikit::HWND, uint32_t* argb) {
      chooserStart_ = *argb;
      if (!pickedColor_) return false;
      *argb = (*argb & 0xFF000000u) | (*pickedColor_ & 0x00FFFFFFu);
      return true;
    });
    sim::ClearCalls();
  }
  void TearDown() override {
    pages::SetWarningPresenter(nullptr);
    pages::SetColorChooser(nullptr);
    platform::simbus::UnplugAll();
    sim::CancelReturns();
    Dll().Device_SetCallBack_R8X(nullptr, nullptr);
    ResetStores();
  }
  static std::string NodeFolder() { return std::string(HALBERD_TEST_TMP_DIR) + "/no-hidraw"; }

  // Plugs a new mouse of the model and reads it as the page's read-all does; forgets the calls.
  void PlugAndRead(DeviceModel model = DeviceModel::R8X) {
    model_ = model;
    DLLFunctionManager& m = Dll();
    if (model == DeviceModel::R8X) {
      mouse_ = sim::MakeR8xDevice();
      mouse_->Plug();
      ASSERT_EQ(m.InitMCUDevice_R8X(productline::kMakerVendorId, productline::kR8xProductId), 0);
      ASSERT_EQ(m.ReadMCUDevice_R8X(), 0);
      ASSERT_TRUE(m.ReadProfileKeys_R8X(0, 9));
      ASSERT_TRUE(m.ReadProfileKeys_R8X(1, 9));
      for (int i = 0; i < 10; ++i) ASSERT_TRUE(m.ReadFireMacro_R8X(i));
      ASSERT_TRUE(m.ReadKeyMode_R8X());
    } else {
      mouse_ = sim::MakeR8xDriverDevice();
      mouse_->Plug();
      const auto b = DriverTempData.Copy();
      ASSERT_EQ(
          m.InitMCUDevice_R8X_Driver(productline::kMakerVendorId, productline::kR8xProductId, b[0], b[1], b[2], b[3]),
          0);
      ASSERT_EQ(m.ReadMCUDevice_R8X_Driver(), 0);
      ASSERT_TRUE(m.ReadProfileKeys_R8X_Driver(0, 9));
      ASSERT_TRUE(m.ReadProfileKeys_R8X_Driver(1, 9));
      ASSERT_TRUE(m.ReadKeyMode_R8X_Driver());
    }
    sim::ClearCalls();
  }

  std::string Library() const { return model_ == DeviceModel::R8X ? "CorvaneTek_R8x" : "CorvaneTek_R8x_Driver"; }
  std::vector<std::string> CallNames() const { return sim::CallNames(Library()); }
  std::vector<sim::Call> CallsNamed(const std::string& name) const {
    std::vector<sim::Call> calls;
    for (const sim::Call& c : sim::Calls(Library())) {
      if (c.name == name) calls.push_back(c);
    }
    return calls;
  }

  // What the page does after a confirmed dialog, then the write button: every button record into
  // the library, then the commit.
  void WriteKeysAndCommit() {
    if (model_ == DeviceModel::R8X) {
      ASSERT_TRUE(Dll().WriteProfileKeys_R8X(9));
      ASSERT_TRUE(Dll().WriteDevice_R8X());
    } else {
      ASSERT_TRUE(Dll().WriteProfileKeys_R8X_Driver(9));
      ASSERT_TRUE(Dll().WriteDevice_R8X_Driver());
    }
  }

 public:
  std::array<int, 3> StoreKey(int profile, int button) const {
    const DeviceSettingsR8X r8x = DeviceSettings_R8X.Copy();
    const DeviceSettingsR8XDriver drv = DeviceSettings_R8X_Driver.Copy();
    const auto& list = model_ == DeviceModel::R8X ? (profile == 0 ? r8x.ProfileKeys0 : r8x.ProfileKeys1)
                                                  : (profile == 0 ? drv.ProfileKeys0 : drv.ProfileKeys1);
    if (static_cast<size_t>(button) >= list.size()) return {-1, -1, -1};
    return Bytes(list[static_cast<size_t>(button)]);
  }

 protected:
  void SetStoreKey(int profile, int button, std::array<int, 3> b) {
    const R8xRecord r{static_cast<uint8_t>(b[0]), static_cast<uint8_t>(b[1]), static_cast<uint8_t>(b[2]), button};
    if (model_ == DeviceModel::R8X) {
      ASSERT_TRUE(keyedit::StoreRecord<keyedit::R8xTraits>({profile, button}, r));
    } else {
      ASSERT_TRUE(keyedit::StoreRecord<keyedit::R8xDriverTraits>({profile, button}, r));
    }
  }
  // A button record as the mouse's memory holds it (after a commit).
  std::array<int, 3> MouseKey(int profile, int button) const {
    const size_t a = sim::r8x::KeyRecordAddress(profile, button);
    return {mouse_->Byte(a), mouse_->Byte(a + 1), mouse_->Byte(a + 2)};
  }
  std::vector<uint8_t> MouseBytes(size_t address, size_t length) const {
    const auto m = mouse_->Memory();
    return std::vector<uint8_t>(m.begin() + static_cast<long>(address),
                                m.begin() + static_cast<long>(address + length));
  }

  DeviceModel model_ = DeviceModel::R8X;
  std::shared_ptr<sim::R8xFamilyDevice> mouse_;
  std::vector<std::u16string> warnings_;
  std::optional<uint32_t> pickedColor_;
  uint32_t chooserStart_ = 0;
};

// With the headless UI host in virtual time.
class R8xTest : public R8xDevices {
 protected:
  uikit::HeadlessHost host_;
};

// Scripted runs of the dialog: the script runs inside the modal run and clicks and selects what a
// user would.
template <class Dialog>
class DialogDriver {
 public:
  DialogDriver(uikit::HeadlessHost& host, Dialog& dialog, std::u16string suffix)
      : host_(host), dialog_(dialog), suffix_(std::move(suffix)) {}

  // A control by its name without the model suffix ("btn_ok").
  uikit::CControlUI* Find(const std::u16string& base) {
    return dialog_.GetPaintManager().FindControl(base + u"_" + suffix_);
  }
  void Click(const std::u16string& base) {
    uikit::CControlUI* c = Find(base);
    ASSERT_NE(c, nullptr) << platform::ToUtf8(base);
    host_.Click(c);
  }
  void Select(const std::u16string& list, int index) {
    auto* l = dynamic_cast<uikit::CListUI*>(Find(list));
    ASSERT_NE(l, nullptr) << platform::ToUtf8(list);
    l->SelectItem(index);
  }
  std::u16string Text(const std::u16string& base) {
    uikit::CControlUI* c = Find(base);
    return c != nullptr ? c->GetText() : u"<missing>";
  }
  bool Visible(const std::u16string& base) {
    uikit::CControlUI* c = Find(base);
    return c != nullptr && c->IsVisible();
  }
  Dialog& Get() { return dialog_; }

 private:
  uikit::HeadlessHost& host_;
  Dialog& dialog_;
  std::u16string suffix_;
};

// Runs the dialog for (profile, button) with `script` inside the modal run; what ShowKeyDialog
// returned.
template <class Dialog>
bool RunDialog(uikit::HeadlessHost& host, int profile, int button,
               const std::function<void(DialogDriver<Dialog>&)>& script) {
  Dialog dialog(nullptr, profile, button);
  const std::u16string suffix = std::is_same_v<Dialog, keyedit::KeyEdit_R8X> ? u"R8X" : u"R8X_Driver";
  host.SetModalHandler([&](uikit::CWindowWnd& window) {
    DialogDriver<Dialog> driver(host, dynamic_cast<Dialog&>(window), suffix);
    script(driver);
  });
  const bool result = dialog.ShowKeyDialog();
  host.SetModalHandler(nullptr);
  return result;
}

}  // namespace r8xtest
