// The device operations of the keyboard, the R8X family, T417 and T530 through the stand-in device
// libraries of the program folder, against the simulated devices: the calls the libraries saw
// (their call logs), what reached the devices, and the values that come back.

#include <gtest/gtest.h>

#include <cstring>

#include "app/binding/dll_function_manager.h"
#include "app/keys/key_data.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app_test_support.h"
#include "device_test_support.h"
#include "platform/clock.h"
#include "platform/simbus.h"
#include "productline/device_ids.h"
#include "sim/common/call_log.h"
#include "sim/common/device_return.h"
#include "sim/k27/CorvaneTek_K27.h"
#include "sim/k27/k27_device.h"
#include "sim/k27/k27_layout.h"
#include "sim/r8x/CorvaneTek_R8x.h"
#include "sim/r8x/r8x_device.h"
#include "sim/r8x_driver/CorvaneTek_R8x_Driver.h"
#include "sim/r8x_driver/r8x_driver_device.h"
#include "sim/t417/CorvaneTek_T417.h"
#include "sim/t417/t417_mouse.h"
#include "sim/t530/CorvaneTek_T530.h"
#include "sim/t530/t530_mouse.h"

namespace {

// The call shapes the program binds are those the libraries declare.
#define HALBERD_CHECK_SHAPE(name, signature) \
  static_assert(std::is_same_v<decltype(&::name), BoundExport<signature>::Function>, #name " shape");
// The list macro hands each export name and its signature to the check above. If a header's
// declaration and the bound signature drift apart, the build stops here, instead of a call going
// through a pointer of the wrong type at run time.
HALBERD_K27_EXPORTS(HALBERD_CHECK_SHAPE)
HALBERD_R8X_EXPORTS(HALBERD_CHECK_SHAPE)
HALBERD_R8X_DRIVER_EXPORTS(HALBERD_CHECK_SHAPE)
HALBERD_T417_EXPORTS(HALBERD_CHECK_SHAPE)
HALBERD_T530_EXPORTS(HALBERD_CHECK_SHAPE)
#undef HALBERD_CHECK_SHAPE

using apptest::Bytes;
using productline::kMakerVendorId;

// Renders the library's logged calls in call order as name, arguments and result. Out parameters
// print as "&", so expected texts don't depend on addresses.
std::vector<std::string> Texts(std::string_view library) {
  std::vector<std::string> texts;
  for (const sim::Call& call : sim::Calls(library)) texts.push_back(call.Text());
  return texts;
}

class StandinTest : public apptest::AppTest {
 protected:
  // The log is cleared last, so that nothing logged during the set-up shows up in a test that
  // compares the whole log. The simulated bus is emptied first because a device plugged by an
  // earlier test would otherwise still be there.
  void SetUp() override {
    AppTest::SetUp();
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    sim::ClearCalls();
  }
  // Runs the same resets as SetUp before the base class tears down, so a test that stopped at a
  // failed assertion leaves no device plugged in for the next one.
  void TearDown() override {
    sim::CancelReturns();
    platform::simbus::UnplugAll();
    AppTest::TearDown();
  }
  static DLLFunctionManager& M() { return apptest::ProgramLibraries(); }

  // As a member it is constructed before SetUp and destroyed after TearDown, so the virtual clock
  // covers both as well as the test body.
  platform::ScopedVirtualClock clock_;
};

TEST_F(StandinTest, EveryBoundNameResolvesFromTheProgramFolder) {
  for (DeviceModel model : kAllDeviceModels) {
    EXPECT_TRUE(M().IsLibraryLoaded(model)) << DLLFunctionManager::LibraryFileName(model);
    EXPECT_TRUE(M().UnboundExports(model).empty()) << DLLFunctionManager::LibraryFileName(model);
  }
}

// Keyboard.

class K27StandinTest : public StandinTest {
 protected:
  // The keyboard is plugged in before InitMCUDevice, which has to find it to return 0. The log is
  // cleared at the end so that the initialisation is not part of what the tests compare. A failed
  // ASSERT here makes the test body be skipped.
  void SetUp() override {
    StandinTest::SetUp();
    keyboard_ = sim::MakeK27Device();
    keyboard_->Plug();
    ASSERT_EQ(M().InitMCUDevice(kMakerVendorId, productline::kKeyboardProductId), 0);
    apptest::WriteFile(programFolder_ / "DefaultData_1.bin", sim::K27Device::DefaultImage());
    ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeys(0, 104));
    ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeys(1, 104));
    ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultFnKeys());
    sim::ClearCalls();
  }
  // Copies the bytes from address up to, but not including, address + length; that range has to
  // lie inside the keyboard's memory. The local m keeps both iterators on the same object.
  std::vector<uint8_t> Memory(size_t address, size_t length) const {
    auto m = keyboard_->Memory();
    return std::vector<uint8_t>(m.begin() + static_cast<long>(address),
                                m.begin() + static_cast<long>(address + length));
  }
  std::shared_ptr<sim::K27Device> keyboard_;
};

TEST_F(K27StandinTest, ReadAllCallsAndKeys) {
  ASSERT_TRUE(M().ReadProfileData_K27(0));
  ASSERT_TRUE(M().ReadProfileData_K27(1));
  ASSERT_TRUE(M().ReadLedData_K27(0));
  ASSERT_TRUE(M().ReadLedData_K27(1));
  // One library call per profile and one per lighting read, in the order made, each returning 0.
  EXPECT_EQ(Texts("CorvaneTek_K27"),
            (std::vector<std::string>{"Device_GetProFileData(0, &) = 0", "Device_GetProFileData(1, &) = 0",
                                      "Device_GetLedData(0, &, &, &, &) = 0", "Device_GetLedData(1, &, &, &, &) = 0"}));
  const KeyMap keys = KeyMapProfile0.Copy();
  EXPECT_EQ(keys.at(u"KB_00")->text, u"Esc");
  EXPECT_EQ(keys.at(u"KB_00")->currentCode, 0x29);
  // The FN layer's defaults are special functions, which the read leaves as they are.
  EXPECT_EQ(FnKeyMapProfile0.Copy().at(u"FN_1")->currentCode, 160);
  // The four lighting bytes are taken in address order from 0x208 to 0x20B.
  EXPECT_EQ(DeviceSettings_K27.Copy().LedBlock1,
            (std::array<uint8_t, 4>{keyboard_->Byte(0x208), keyboard_->Byte(0x209), keyboard_->Byte(0x20A),
                                    keyboard_->Byte(0x20B)}));
}

TEST_F(K27StandinTest, WriteAllPutsTablesMacrosAndLightingIntoTheKeyboard) {
  {
    // The inner block ends the lock before WriteProfileData_K27 needs the same key map.
    auto keys = KeyMapProfile1.Lock();
    keys->at(u"KB_01")->currentCode = 224;
    // Code 193 refers to macro slot 1, as MacroKeysReadBackIntoTheirSlots shows by reading it
    // back.
    keys->at(u"KB_02")->currentCode = 193;
  }
  // A combination is one 16-bit value stored high byte first: 0x8504 is expected below as 0x85,
  // 0x04, at offset 152 of the profile's table.
  KeyComboList.Set({0x8504});
  KeyboardDeviceMacros.Set({MakeMacroItem(u"First", Bytes({0x80, 0x04})), MakeMacroItem(u"Second", Bytes({1, 2, 3}))});
  DeviceSettings_K27.Lock()->LedBlock1 = {2, 3, 4, 1};
  ASSERT_TRUE(M().WriteProfileData_K27(0));
  ASSERT_TRUE(M().WriteProfileData_K27(1));
  EXPECT_EQ(M().Device_WriteProFileIndex(1), 0);
  ASSERT_TRUE(M().WriteMacros_K27());
  ASSERT_TRUE(M().WriteLedData_K27(0));
  ASSERT_TRUE(M().WriteLedData_K27(1));
  EXPECT_EQ(M().Device_ReloadDevice(), 0);

  const auto names = sim::CallNames("CorvaneTek_K27");
  // The macro write makes one library call per list entry, hence two Device_WriteMarcoData for
  // "First" and "Second".
  EXPECT_EQ(names,
            (std::vector<std::string>{"Device_WriteProFileData", "Device_WriteProFileData", "Device_WriteProFileIndex",
                                      "Device_WriteMarcoData", "Device_WriteMarcoData", "Device_WriteLedData",
                                      "Device_WriteLedData", "Device_ReloadDevice"}));
  const auto table = DLLFunctionManager::EncodeProfileData_K27(1);
  // Profile 1's table takes 216 bytes from 0x130, so it ends at 0x207, directly before the
  // lighting bytes at 0x208. A longer table would run into them.
  EXPECT_EQ(Memory(0x130, 216), std::vector<uint8_t>(table.begin(), table.end()));
  EXPECT_EQ(Memory(0x130 + 152, 2), Bytes({0x85, 0x04}));
  // Offset 1 of the table holds the code of KB_01, the 224 set above.
  EXPECT_EQ(keyboard_->Byte(0x131), 224);
  EXPECT_EQ(Memory(0x208, 4), Bytes({2, 3, 4, 1}));
  auto slot1 = Memory(sim::k27::MacroAddress(1), 12);
  // The name is stored as 16-bit units with the high byte first, so the six letters of "Second"
  // fill 12 bytes.
  EXPECT_EQ(slot1, Bytes({0, 'S', 0, 'e', 0, 'c', 0, 'o', 0, 'n', 0, 'd'}));
  // The steps begin 32 bytes into the slot, behind the name area. The fourth byte compared lies
  // past the three steps and has to be zero.
  EXPECT_EQ(Memory(sim::k27::MacroAddress(1) + 32, 4), Bytes({1, 2, 3, 0}));
}

TEST_F(K27StandinTest, MacroKeysReadBackIntoTheirSlots) {
  KeyboardDeviceMacros.Set({MakeMacroItem(u"Zero", Bytes({9})), MakeMacroItem(u"One", Bytes({8}))});
  ASSERT_TRUE(M().WriteMacros_K27());
  KeyMapProfile0.Lock()->at(u"KB_05")->currentCode = 193;
  ASSERT_TRUE(M().WriteProfileData_K27(0));
  // With the list emptied, the name and steps found afterwards can only have come from the
  // keyboard.
  KeyboardDeviceMacros.Set({});
  ASSERT_TRUE(M().ReadProfileData_K27(0));
  const KeyData key = *KeyMapProfile0.Copy().at(u"KB_05");
  EXPECT_EQ(key.type, kKeyTypeMacro);
  EXPECT_EQ(key.text, u"One");
  const MacroList slots = KeyboardDeviceMacros.Copy();
  // Reading slot 1 makes the list two long, so that a macro's position in the list stays equal to
  // its slot number; the unread slot 0 is a null entry that users of the list have to expect.
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_FALSE(slots[0]);  // slot 0 is used by no key: it is not read
  // The key and the list point to the same macro item, not to two equal copies.
  EXPECT_EQ(slots[1], key.macro);
  // One byte was written, but the whole 144-byte step area comes back: the read does not recover
  // the original length.
  EXPECT_EQ(slots[1]->data.size(), 144u);
  EXPECT_EQ(slots[1]->data[0], 8);
}

TEST_F(K27StandinTest, WithoutTheKeyboardEverythingFails) {
  keyboard_->Unplug();
  EXPECT_FALSE(M().ReadProfileData_K27(0));
  EXPECT_FALSE(M().ReadLedData_K27(0));
  EXPECT_FALSE(M().WriteLedData_K27(0));
  // WriteMacros_K27 makes one library call per macro, so the list needs an entry for there to be a
  // call that can fail.
  KeyboardDeviceMacros.Set({MakeMacroItem(u"x", {})});
  EXPECT_FALSE(M().WriteMacros_K27());
}

// R8X family.

class R8xStandinTest : public StandinTest {
 protected:
  // Call this first in a test. ReadMCUDevice_R8X fetches the mouse's data ahead of the
  // item-by-item reads, and the log is cleared so that neither call counts. It returns void
  // because the ASSERT macros need that.
  void PlugR8x() {
    mouse_ = sim::MakeR8xDevice();
    mouse_->Plug();
    ASSERT_EQ(M().InitMCUDevice_R8X(kMakerVendorId, productline::kR8xProductId), 0);
    ASSERT_EQ(M().ReadMCUDevice_R8X(), 0);
    sim::ClearCalls();
  }
  // The initialisation takes the four start-up bytes from DriverTempData, so a test that wants
  // particular values has to set the store before calling this.
  void PlugDriver() {
    mouse_ = sim::MakeR8xDriverDevice();
    mouse_->Plug();
    const auto b = DriverTempData.Copy();
    ASSERT_EQ(M().InitMCUDevice_R8X_Driver(kMakerVendorId, productline::kR8xProductId, b[0], b[1], b[2], b[3]), 0);
    ASSERT_EQ(M().ReadMCUDevice_R8X_Driver(), 0);
    sim::ClearCalls();
  }
  std::shared_ptr<sim::R8xFamilyDevice> mouse_;
};

TEST_F(R8xStandinTest, ReadAllFillsTheStore) {
  PlugR8x();
  EXPECT_TRUE(M().ReadProfileKeys_R8X(0, 9));
  EXPECT_TRUE(M().ReadProfileKeys_R8X(1, 9));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(M().ReadFireMacro_R8X(i));
  EXPECT_TRUE(M().ReadFireCountAndTime_R8X());
  EXPECT_TRUE(M().ReadLedSettings_R8X());
  EXPECT_TRUE(M().ReadKeyPressTypes_R8X());
  EXPECT_TRUE(M().ReadKeyMode_R8X());
  EXPECT_TRUE(M().ReadCpiSettings_R8X());
  const DeviceSettingsR8X s = DeviceSettings_R8X.Copy();
  ASSERT_EQ(s.ProfileKeys0.size(), 9u);
  // A key record takes 3 bytes in the mouse. Profile 0 starts at 64, so key 2 lies at 64 + 6;
  // profile 1 starts 48 bytes later, at 112.
  EXPECT_EQ(s.ProfileKeys0[2].Class, mouse_->Byte(64 + 6));
  EXPECT_EQ(s.ProfileKeys1[0].Class, mouse_->Byte(64 + 48));
  EXPECT_EQ(s.FireRecords.size(), 10u);
  ASSERT_EQ(s.CpiStages.size(), 7u);
  // Stage colours start at byte 14 with 3 bytes per stage, so stage index 1 has red at 17 and blue
  // at 19.
  EXPECT_EQ(s.CpiStages[1].Red, mouse_->Byte(14 + 3));
  EXPECT_EQ(s.CpiStages[1].Blue, mouse_->Byte(14 + 5));
  EXPECT_EQ(s.CpiStageCount, mouse_->Byte(5));
  // Catches a library call that failed although the wrapper reported success.
  for (const sim::Call& call : sim::Calls("CorvaneTek_R8x")) EXPECT_EQ(call.result, 0) << call.Text();
}

TEST_F(R8xStandinTest, ChangesReachTheMouseWithTheCommit) {
  PlugR8x();
  // The writes below send whole lists, so the stores are first filled from the mouse; the entries
  // not changed here then go back with their own values.
  ASSERT_TRUE(M().ReadProfileKeys_R8X(0, 9));
  ASSERT_TRUE(M().ReadProfileKeys_R8X(1, 9));
  ASSERT_TRUE(M().ReadCpiSettings_R8X());
  {
    auto s = DeviceSettings_R8X.Lock();
    s->ProfileKeys1[4] = {2, 0x01, 0x04, 4};
    s->CpiStages[2].Red = 0x11;
    s->CpiStages[2].Green = 0x22;
    s->CpiStages[2].Blue = 0x33;
  }
  // Drops the reads from the log, so that calls[0] below is the first write.
  sim::ClearCalls();
  ASSERT_TRUE(M().WriteProfileKeys_R8X(9));
  ASSERT_TRUE(M().WriteCpiSettings_R8X());
  EXPECT_NE(mouse_->Byte(64 + 48 + 12), 2);  // nothing reaches the mouse before the commit
  ASSERT_TRUE(M().WriteDevice_R8X());
  // Key 4 of profile 1 lies at 64 + 48 + 4 * 3 = 124, where its class is followed by its flags and
  // value.
  EXPECT_EQ(mouse_->Byte(64 + 48 + 12), 2);
  EXPECT_EQ(mouse_->Byte(64 + 48 + 13), 0x01);
  EXPECT_EQ(mouse_->Byte(64 + 48 + 14), 0x04);
  EXPECT_EQ(mouse_->Byte(14 + 6), 0x11);
  EXPECT_EQ(mouse_->Byte(14 + 8), 0x33);
  const auto calls = Texts("CorvaneTek_R8x");
  ASSERT_GE(calls.size(), 20u);
  EXPECT_EQ(calls[0], "Device_Set_Pro_File_Data_R8X(0, 0, " +
                          std::to_string(DeviceSettings_R8X.Copy().ProfileKeys0[0].Class) + ", " +
                          std::to_string(DeviceSettings_R8X.Copy().ProfileKeys0[0].Flags) + ", " +
                          std::to_string(DeviceSettings_R8X.Copy().ProfileKeys0[0].Value) + ") = 0");
  // The profiles alternate key by key: call 0 is key 0 of profile 0, call 1 is key 0 of profile 1,
  // so key 4 of profile 1 is call 2 * 4 + 1 = 9.
  EXPECT_EQ(calls[9], "Device_Set_Pro_File_Data_R8X(1, 4, 2, 1, 4) = 0");
  // Nine keys in two profiles make 18 calls, numbered 0 to 17, so the CPI settings start at call
  // 18 with the stage count.
  EXPECT_EQ(calls[18], "Device_Set_CPI_Step_R8X(" + std::to_string(mouse_->Byte(5)) + ") = 0");
  // The library numbers the stages from 1, so index 2 goes out as 3. The colours 0x11, 0x22 and
  // 0x33 print in decimal.
  EXPECT_EQ(calls[25], "Device_Set_CPI_RGB_R8X(17, 34, 51, 3) = 0");
}

TEST_F(R8xStandinTest, AMacroBufferRoundTripsThroughTheMouse) {
  PlugR8x();
  // An R8X macro: loop-end flag, length, loop step, a key press, end, checksum; its buffer index is
  // its place in the mouse's macro memory (the first macro's here).
  const auto steps = Bytes({0x01, 0x06, 0xFD, 0x00, 0x82, 0x04, 0xFC, 0xD9});
  const int index = 256 + 33;
  DeviceMacroBuffers_R8X.Lock()->emplace(index, MakeMacroItem(u"Tap", steps));
  ASSERT_TRUE(M().WriteMacroBuffer_R8X(index));
  ASSERT_TRUE(M().WriteDevice_R8X());
  // Emptying the store and reading the mouse again makes sure that the item checked below is not
  // the one put in above.
  DeviceMacroBuffers_R8X.Set({});
  ASSERT_EQ(M().ReadMCUDevice_R8X(), 0);
  ASSERT_TRUE(M().ReadMacroBuffer_R8X(index));
  const auto item = DeviceMacroBuffers_R8X.Copy().at(index);
  EXPECT_EQ(item->name, u"Tap");
  // The steps come back at exactly their eight bytes, unlike the driver variant's, which keep the
  // full area.
  EXPECT_EQ(item->data, steps);
}

TEST_F(R8xStandinTest, FireRecordsCarryTheirYAxis) {
  PlugR8x();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(M().ReadFireMacro_R8X(i));
  {
    auto s = DeviceSettings_R8X.Lock();
    s->FireRecords[5].YAxis = -7;
    s->FireRecords[5].R = 200;
  }
  sim::ClearCalls();
  ASSERT_TRUE(M().WriteFireMacro_R8X(5));
  // The Y axis has a library call of its own, made after the colour and the buffer, so one fire
  // record takes three calls.
  EXPECT_EQ(
      sim::CallNames("CorvaneTek_R8x"),
      (std::vector<std::string>{"Device_Set_Fire_RGB_R8X", "Device_Set_Fire_Buffer_R8X", "Device_Set_Fire_YAxis_R8X"}));
  // Sends the pending fire record to the mouse. The result is the library's code, where 0 means
  // success, not a bool.
  EXPECT_EQ(M().WriteFireData_R8X(), 0);
  DeviceSettings_R8X.Lock()->FireRecords.clear();
  ASSERT_EQ(M().ReadMCUDevice_R8X(), 0);
  // The list was emptied, so it is built up again from index 0; six reads are enough to reach
  // record 5.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(M().ReadFireMacro_R8X(i));
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireRecords[5].YAxis, -7);
  EXPECT_EQ(DeviceSettings_R8X.Copy().FireRecords[5].R, 200);
}

TEST_F(R8xStandinTest, DriverTakesItsStartupBytesAndLongMacros) {
  // Has to come before PlugDriver, which passes these bytes to the initialisation. In the log they
  // print in decimal, 0x42 as 66 and 0x80 as 128.
  DriverTempData.Set({3, 0x42, 0x80, 0x02});
  PlugDriver();
  ASSERT_TRUE(M().ReadCpiSettings_R8X_Driver());
  sim::ClearCalls();
  ASSERT_TRUE(M().WriteLedCpiData_R8X_Driver());
  ASSERT_TRUE(M().WriteCpiSettings_R8X_Driver());
  auto calls = Texts("CorvaneTek_R8x_Driver");
  EXPECT_EQ(calls[0], "Device_WriteLedCPIData_R8X_Driver(3, 66, 128, 2) = 0");
  EXPECT_EQ(calls[2], "Device_Set_Current_CPI_R8X_Driver(3) = 0");

  // At 300 bytes the macro is longer than a single length byte could express.
  std::vector<uint8_t> steps(300, 0x21);
  steps[0] = 0x00;
  steps[1] = 0x01;
  steps[2] = 0x2A;
  const int index = 256 + 32;
  DeviceMacroBuffers_R8X_Driver.Lock()->emplace(index, MakeMacroItem(u"Long one", steps));
  ASSERT_TRUE(M().WriteMacroBuffer_R8X_Driver(index));
  ASSERT_TRUE(M().WriteDevice_R8X_Driver());
  DeviceMacroBuffers_R8X_Driver.Set({});
  ASSERT_EQ(M().ReadMCUDevice_R8X_Driver(), 0);
  ASSERT_TRUE(M().ReadMacroBuffer_R8X_Driver(index));
  const auto item = DeviceMacroBuffers_R8X_Driver.Copy().at(index);
  EXPECT_EQ(item->name, u"Long one");
  // The driver variant returns its whole 2016-byte step area, so just the first 300 bytes are
  // compared with what was written.
  ASSERT_EQ(item->data.size(), 2016u);
  EXPECT_EQ(std::vector<uint8_t>(item->data.begin(), item->data.begin() + 300), steps);
}

// T417 and T530.

TEST_F(StandinTest, T417ReadsThreeProfilesAndLongFireScripts) {
  auto mouse = sim::MakeT417Mouse();
  platform::simbus::Plug(mouse);
  const DeviceIdsRecord ids = DeviceIds.Copy();
  ASSERT_EQ(M().InitMCUDevice_T417(ids.T417Vid, ids.T417Pid, 0), 0);
  ASSERT_EQ(M().ReadDeviceData_T417(), 0);
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(M().ReadProfileKeys_T417(p, 12));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(M().ReadFireMacro_T417(i));
  EXPECT_TRUE(M().ReadLedBreath_T417());
  EXPECT_TRUE(M().ReadCpiSettings_T417());
  EXPECT_TRUE(M().ReadMacros_T417());
  const DeviceSettingsT417 s = DeviceSettings_T417.Copy();
  EXPECT_EQ(s.ProfileKeys2.size(), 12u);
  ASSERT_EQ(s.FireRecords.size(), 10u);
  // The whole 32-byte script comes over.
  std::array<uint8_t, 32> script{};
  // The call fills these; the test needs them as arguments but compares the script alone.
  int p1, p2, r, g, b;
  ASSERT_EQ(M().Device_Get_Fire_Macro_Data_T417(9, script.data(), &p1, &p2, &r, &g, &b), 0);
  EXPECT_EQ(s.FireRecords[9].Script, script);

  auto changed = s.FireRecords[9];
  // The last of the 32 bytes is changed, because a transfer that stopped short would lose exactly
  // this one.
  changed.Script[31] = 0x5C;
  DeviceSettings_T417.Lock()->FireRecords[9] = changed;
  ASSERT_TRUE(M().WriteFireMacro_T417(9));
  ASSERT_EQ(M().Device_Get_Fire_Macro_Data_T417(9, script.data(), &p1, &p2, &r, &g, &b), 0);
  EXPECT_EQ(script[31], 0x5C);
}

TEST_F(StandinTest, T530MacrosComboKeysAndLighting) {
  auto mouse = sim::MakeT530Mouse();
  platform::simbus::Plug(mouse);
  const DeviceIdsRecord ids = DeviceIds.Copy();
  ASSERT_EQ(M().InitMCUDevice_T530(ids.T530Vid, ids.T530Pid, 0), 0);
  ASSERT_EQ(M().ReadDeviceData_T530(), 0);
  ASSERT_TRUE(M().ReadMacros_T530());
  // The simulated mouse may already hold macros, so the new one is judged by the growth of the
  // list and not by a fixed size.
  const size_t before = DeviceMacroList_T530.Copy().size();

  // A macro longer than the T402's 256-byte read buffer.
  std::vector<uint8_t> steps;
  // 150 times 3 bytes plus the two closing bytes makes 452.
  for (int i = 0; i < 150; ++i) steps.insert(steps.end(), {0x82, 0x04, 0x02});
  steps.insert(steps.end(), {0xFC, 0x00});
  uint8_t header[16] = {};
  const char16_t name[] = u"Long";
  // The four letters of the name take 8 bytes; the zeroed rest of the 16-byte header ends it.
  std::memcpy(header, name, 8);
  // The index -1 adds a macro instead of replacing one: the list then has one entry more, and the
  // new macro is its last.
  ASSERT_TRUE(M().SetMacroData_T530(-1, header, steps.data(), static_cast<int>(steps.size())));
  ASSERT_TRUE(M().ReadMacros_T530());
  const MacroList list = DeviceMacroList_T530.Copy();
  ASSERT_EQ(list.size(), before + 1);
  EXPECT_EQ(list.back()->name, u"Long");
  EXPECT_EQ(list.back()->data, steps);

  ASSERT_TRUE(M().ReadComboKeys_T530());
  // Just the four-key combination gets new values. The two-key one keeps what the read returned,
  // so its expected text is built from the store.
  DeviceSettings_T530.Lock()->ComboKeys4 = {1, 2, 3, 4};
  sim::ClearCalls();
  ASSERT_TRUE(M().WriteComboKeys_T530());
  ASSERT_TRUE(M().ReadLedBreath_T530(u"RGB"));
  EXPECT_EQ(Texts("CorvaneTek_T530"),
            (std::vector<std::string>{
                "Devcie_Set_Combo_Key_T530(2, " + std::to_string(DeviceSettings_T530.Copy().ComboKeys2[0]) + ", " +
                    std::to_string(DeviceSettings_T530.Copy().ComboKeys2[1]) + ", " +
                    std::to_string(DeviceSettings_T530.Copy().ComboKeys2[2]) + ", " +
                    std::to_string(DeviceSettings_T530.Copy().ComboKeys2[3]) + ") = 0",
                "Devcie_Set_Combo_Key_T530(4, 1, 2, 3, 4) = 0", "Device_Get_LED_Breath_Rate_T530(&, &, 0) = 0",
                "Device_Get_LED_Breath_Mode_T530(&) = 0"}));
  std::array<uint8_t, 4> c4{};
  // Asks the library directly, so the values are not simply those already in the store.
  ASSERT_EQ(M().Devcie_Get_Combo_Key_T530(4, &c4[0], &c4[1], &c4[2], &c4[3]), 0);
  EXPECT_EQ(c4, (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

}  // namespace
