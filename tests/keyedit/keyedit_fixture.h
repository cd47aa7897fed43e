#pragma once
// A simulated T402 mouse on the bus, read into the shared stores through the real T402 library,
// a headless UI host in virtual time with the program's skin, and the messages and colour choices
// the editors ask for, recorded.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "keyedit/device_macros.h"
#include "keyedit/tmodel.h"
#include "pages/common/dialog_services.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/t402/mouse.h"
#include "uikit/headless.h"
#include "uikit/paintmanager.h"

namespace keyedittest {

using sim::t402::Layout;
using sim::t402::T402Mouse;

inline DLLFunctionManager& Dll() {
  static DLLFunctionManager* dll = [] {
    ProgramFolder.Set(std::filesystem::path(HALBERD_TEST_BIN_DIR));
    return DLLFunctionManager::GetInstance();
  }();
  return *dll;
}

inline void ResetStores() {
  DeviceSettings_T402.Set({});
  DeviceSettings_T417.Set({});
  DeviceSettings_T530.Set({});
  DeviceMacroList_T402.Set({});
  DeviceMacroList_T417.Set({});
  DeviceMacroList_T530.Set({});
  for (DeviceModel m : {DeviceModel::T402, DeviceModel::T417, DeviceModel::T530}) {
    MacroFileListOf(m).Set({});
    MacroFolderStoreOf(m).Set({});
    MacroFolderPageFlagOf(m) = 0;
  }
}

// A macro as the macro files hold it: the steps end with 0xFC 0x00.
inline MacroItemPtr Macro(std::u16string name, std::vector<uint8_t> steps) {
  steps.push_back(0xFC);
  steps.push_back(0x00);
  return MakeMacroItem(std::move(name), std::move(steps));
}

// A key record's four bytes, for comparing.
inline std::array<int, 4> Bytes(const keyedit::KeyRecord& r) { return {r.Class, r.Flags, r.Code, r.Value}; }

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStores();
    uikit::CPaintManagerUI::SetResourcePath(platform::FromUtf8(std::string(HALBERD_TEST_BIN_DIR) + "/res/Skin/"));
    pages::SetWarningPresenter([this](uikit::HWND, std::u16string_view id) { warnings_.emplace_back(id); });
    pages::SetColorChooser([this](uikit::HWND, uint32_t* argb) {
      if (!pickedColor_) return false;
      *argb = (*argb & 0xFF000000u) | (*pickedColor_ & 0x00FFFFFFu);
      return true;
    });
  }
  void TearDown() override {
    pages::SetWarningPresenter(nullptr);
    pages::SetColorChooser(nullptr);
    ResetStores();
  }

  uikit::HeadlessHost host_;
  std::vector<std::u16string> warnings_;
  std::optional<uint32_t> pickedColor_;
};

// With a simulated T402 mouse read into the stores.
class T402Test : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::filesystem::create_directories(NodeFolder());
    platform::hid::hidraw::SetDeviceFolder(NodeFolder());
    platform::simbus::UnplugAll();
  }
  void TearDown() override {
    platform::simbus::UnplugAll();
    Dll().Device_SetCallBack_T402(nullptr, nullptr);
    Dll().InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
    UiTest::TearDown();
  }
  static std::string NodeFolder() { return std::string(HALBERD_TEST_TMP_DIR) + "/no-hidraw"; }

  // Plugs a mouse (factory memory, or `memory`) and reads it as the page's read-all does.
  void PlugAndRead(Layout layout = Layout::New, std::optional<sim::t402::Memory> memory = std::nullopt) {
    sim::t402::MouseConfig config;
    config.layout = layout;
    config.memory = memory;
    mouse_ = std::make_shared<T402Mouse>(config);
    platform::simbus::Plug(mouse_);
    ReadAll(1);
  }

  void ReadAll(int fireTab) {
    DLLFunctionManager& dll = Dll();
    ASSERT_EQ(dll.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, fireTab), 0);
    int newLayout = 0;
    ASSERT_EQ(dll.ReadDeviceData_T402(&newLayout), 0);
    {
      auto s = DeviceSettings_T402.Lock();
      s->NewLayout = newLayout;
      s->FireTabVisible = static_cast<uint8_t>(fireTab);
      s->FireRecords.clear();
    }
    ASSERT_TRUE(dll.ReadKeyMode_T402());
    ASSERT_TRUE(dll.ReadMacros_T402());
    ASSERT_TRUE(dll.ReadFireKeys_T402());
    ASSERT_TRUE(dll.ReadProfileKeys_T402(0, 12));
    ASSERT_TRUE(dll.ReadProfileKeys_T402(1, 12));
    if (newLayout == 0) {
      ASSERT_TRUE(dll.ReadProfileKeys_T402(2, 12));
    }
    for (int i = 0; i < (newLayout != 0 ? 7 : 10); ++i) dll.ReadFireMacro_T402(i);
    std::array<uint8_t, 8> modes{};
    dll.Devcie_Get_Led_Mode_Data_T402(modes.data());
    DeviceSettings_T402.Lock()->LedModeData = modes;
  }

  // Key k of table t as the mouse's memory holds it.
  std::array<int, 4> MouseKey(int table, int key) const {
    const int at = 192 + 49 * table + 4 * key;
    return {mouse_->Byte(at), mouse_->Byte(at + 1), mouse_->Byte(at + 2), mouse_->Byte(at + 3)};
  }
  // Sets key k of table t in the store and on the mouse.
  void SetKey(int table, int key, std::array<int, 4> b) {
    keyedit::KeyRecord r{static_cast<uint8_t>(b[0]), static_cast<uint8_t>(b[1]), static_cast<uint8_t>(b[2]),
                         static_cast<uint8_t>(b[3]), key};
    ASSERT_TRUE(keyedit::StoreKeyRecord(DeviceModel::T402, table, key, r));
    ASSERT_TRUE(Dll().WriteProfileKey_T402(table, key));
  }
  std::array<int, 4> StoreKey(int table, int key) const {
    auto r = keyedit::LoadKeyRecord(DeviceModel::T402, table, key);
    return r ? Bytes(*r) : std::array<int, 4>{-1, -1, -1, -1};
  }

  std::shared_ptr<T402Mouse> mouse_;
};

}  // namespace keyedittest
