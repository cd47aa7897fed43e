// The T402 device operations through the real T402 library, loaded from the program folder,
// against the simulated mouse: what reaches the mouse's memory and what comes back into the stores.

#include <gtest/gtest.h>

#include <cstring>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"
#include "device_test_support.h"
#include "devicelib/CorvaneTek_T402.h"
#include "platform/clock.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "productline/device_ids.h"
#include "sim/t402/mouse.h"

namespace {

// The call shapes the program binds are those the library declares.
#define HALBERD_CHECK_SHAPE(name, signature) \
  static_assert(std::is_same_v<decltype(&::name), BoundExport<signature>::Function>, #name " shape");
// Expands to one static_assert per entry in the export list, comparing the type the library header
// declares with the type the program calls through. A parameter changed on one side stops the
// build instead of misplacing arguments at run time.
HALBERD_T402_EXPORTS(HALBERD_CHECK_SHAPE)
#undef HALBERD_CHECK_SHAPE

constexpr int kVid = productline::kMakerVendorId;
constexpr int kPid = productline::kT402ProductId;

class T402LibraryTest : public apptest::AppTest {
 protected:
  static DLLFunctionManager& Manager() { return apptest::ProgramLibraries(); }

  void SetUp() override {
    AppTest::SetUp();
    // An empty folder stands in for the system's hidraw nodes, so a real mouse on the test machine
    // cannot answer in place of the simulated one.
    std::filesystem::create_directories(root_ / "no-hidraw");
    platform::hid::hidraw::SetDeviceFolder((root_ / "no-hidraw").string());
    platform::simbus::UnplugAll();
  }

  void TearDown() override {
    // The order matters: the mouse goes first so that the init call below fails, and the callback
    // is cleared before that call so the library holds no pointer into a finished test.
    platform::simbus::UnplugAll();
    Manager().Device_SetCallBack_T402(nullptr, nullptr);
    Manager().InitMCUDevice_T402(kVid, kPid, 0);  // fails without the mouse and stops its watcher
    AppTest::TearDown();
  }

  // Plugs a mouse, opens it and has the library read it, which the reads and writes in the tests
  // build on. A failed ASSERT here leaves only this helper; the calling test goes on.
  void PlugAndRead(sim::t402::Layout layout = sim::t402::Layout::New) {
    sim::t402::MouseConfig config;
    config.layout = layout;
    mouse_ = std::make_shared<sim::t402::T402Mouse>(config);
    platform::simbus::Plug(mouse_);
    ASSERT_EQ(Manager().InitMCUDevice_T402(kVid, kPid, 0), 0);
    int newLayout = -1;
    ASSERT_EQ(Manager().ReadDeviceData_T402(&newLayout), 0);
    // The library reports the layout through an out parameter and the store is filled by hand,
    // because later reads such as the lighting depend on NewLayout.
    DeviceSettings_T402.Lock()->NewLayout = newLayout;
  }

  // As a member the clock is in place before SetUp and until after TearDown, so library calls made
  // in either also run on virtual time.
  platform::ScopedVirtualClock clock_;
  std::shared_ptr<sim::t402::T402Mouse> mouse_;
};

TEST_F(T402LibraryTest, EveryBoundNameResolvesFromTheLibrary) {
  EXPECT_TRUE(Manager().IsLibraryLoaded(DeviceModel::T402));
  EXPECT_TRUE(Manager().UnboundExports(DeviceModel::T402).empty());
}

TEST_F(T402LibraryTest, AReadAllFillsTheStoresFromTheMousesMemory) {
  PlugAndRead();
  DLLFunctionManager& m = Manager();
  EXPECT_TRUE(m.ReadKeyMode_T402());
  EXPECT_TRUE(m.ReadMacros_T402());
  EXPECT_TRUE(m.ReadFireKeys_T402());
  EXPECT_TRUE(m.ReadProfileKeys_T402(0, 12));
  EXPECT_TRUE(m.ReadProfileKeys_T402(1, 12));
  // The new layout has seven fire records; the old one, tested below, has ten.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(m.ReadFireMacro_T402(i));
  EXPECT_TRUE(m.ReadCpiSettings_T402());
  EXPECT_TRUE(m.ReadReportRate_T402());
  EXPECT_TRUE(m.ReadLedSettings_T402());

  const DeviceSettingsT402 s = DeviceSettings_T402.Copy();
  EXPECT_EQ(s.KeyMode, mouse_->Byte(164) & 0x0F);
  // The mouse counts stages from zero and the store from one: a byte of 1 means stage 2.
  EXPECT_EQ(s.CurrentCpiStage, mouse_->Byte(166) + 1);
  EXPECT_EQ(s.CpiStageCount, mouse_->Byte(43) + 1);  // the mouse keeps the count less one
  ASSERT_EQ(s.ProfileKeys0.size(), 12u);
  ASSERT_EQ(s.ProfileKeys1.size(), 12u);
  for (int k = 0; k < 12; ++k) {
    const auto& r = s.ProfileKeys1[static_cast<size_t>(k)];
    // Table 0 starts at 192 and takes 12 keys of 4 bytes plus a checksum, 49 bytes, so table 1
    // starts at 241. Its key 3 lies at 253.
    EXPECT_EQ(std::vector<uint8_t>({r.Class, r.Flags, r.Code, r.Value}), mouse_->Bytes(241 + 4 * k, 4)) << k;
    EXPECT_EQ(r.KeyIndex, k);
  }
  ASSERT_EQ(s.FireRecords.size(), 7u);
  // Scripts are 24 bytes each and follow table 1 and its checksum at 290, so record 3 starts at
  // 362.
  const auto script = mouse_->Bytes(290 + 24 * 3, 24);
  EXPECT_EQ(std::vector<uint8_t>(s.FireRecords[3].Script.begin(), s.FireRecords[3].Script.end()), script);
  ASSERT_EQ(s.CpiStages.size(), 7u);
  for (int stage = 0; stage < 7; ++stage) {
    const auto& c = s.CpiStages[static_cast<size_t>(stage)];
    EXPECT_EQ(std::vector<uint8_t>(
                  {static_cast<uint8_t>(c.Red), static_cast<uint8_t>(c.Green), static_cast<uint8_t>(c.Blue)}),
              mouse_->Bytes(87 + 3 * stage, 3))
        << stage;
  }
  EXPECT_EQ(s.UartLedColors.size(), 32u);
}

TEST_F(T402LibraryTest, AKeyWriteReachesItsTableInTheMouse) {
  PlugAndRead();
  ASSERT_TRUE(Manager().ReadProfileKeys_T402(0, 12));
  {
    auto s = DeviceSettings_T402.Lock();
    // The fifth value is the key's index, kept only in the store; the first four are the bytes the
    // mouse gets.
    s->ProfileKeys0[3] = {2, 0x05, 0x04, 0x05, 3};
  }
  ASSERT_TRUE(Manager().WriteProfileKey_T402(0, 3));
  EXPECT_EQ(mouse_->Bytes(192 + 12, 4), (std::vector<uint8_t>{2, 0x05, 0x04, 0x05}));
  // The table's checksum follows.
  const auto table = mouse_->Bytes(192, 49);
  // The checksum is the low byte of the sum of the 48 key bytes, XORed with 0x5A: a sum of 0x110
  // keeps 0x10 and gives 0x4A.
  uint8_t sum = 0;
  for (int i = 0; i < 48; ++i) sum = static_cast<uint8_t>(sum + table[static_cast<size_t>(i)]);
  EXPECT_EQ(table[48], static_cast<uint8_t>(sum ^ 0x5A));
  // Twelve keys were read, so 11 is the last valid index.
  EXPECT_FALSE(Manager().WriteProfileKey_T402(0, 12));
}

TEST_F(T402LibraryTest, AMacroAppendedAndReadBackThenDeleted) {
  PlugAndRead();
  ASSERT_TRUE(Manager().ReadMacros_T402());
  // The count is also the index the appended macro will get, which the delete below uses.
  const size_t before = DeviceMacroList_T402.Copy().size();
  uint8_t header[16] = {};
  const char16_t name[] = u"Reload99";  // eight units: no terminator
  std::memcpy(header, name, 16);
  const uint8_t steps[] = {0xFD, 0x01, 0x82, 0x04, 0xFE, 0x00, 0x64, 0x02, 0x04, 0xFC, 0x00};
  // Index -1 appends; a real index with no header and no steps, as further down, deletes.
  ASSERT_TRUE(Manager().SetMacroData_T402(-1, header, steps, sizeof steps));
  ASSERT_TRUE(Manager().ReadMacros_T402());
  MacroList list = DeviceMacroList_T402.Copy();
  ASSERT_EQ(list.size(), before + 1);
  EXPECT_EQ(list.back()->name, u"Reload99");
  EXPECT_EQ(list.back()->data, std::vector<uint8_t>(steps, steps + sizeof steps));
  // The address is where the steps lie in the mouse.
  EXPECT_EQ(mouse_->Bytes(list.back()->address, static_cast<int>(sizeof steps)),
            std::vector<uint8_t>(steps, steps + sizeof steps));

  ASSERT_TRUE(Manager().SetMacroData_T402(static_cast<int>(before), nullptr, nullptr, 0));
  ASSERT_TRUE(Manager().ReadMacros_T402());
  EXPECT_EQ(DeviceMacroList_T402.Copy().size(), before);
}

TEST_F(T402LibraryTest, CpiStageWrittenComesBackFromTheMouse) {
  PlugAndRead();
  ASSERT_TRUE(Manager().ReadCpiSettings_T402());
  {
    auto s = DeviceSettings_T402.Lock();
    // CurrentCpiStage counts from one but CpiStages from zero, so stage 2 is entry 1, its colour
    // lies at 90 and byte 166 must hold 1.
    s->CurrentCpiStage = 2;
    s->CpiStages[1].Red = 0x12;
    s->CpiStages[1].Green = 0x34;
    s->CpiStages[1].Blue = 0x56;
  }
  ASSERT_TRUE(Manager().WriteCpiSettings_T402(2));
  EXPECT_EQ(mouse_->Bytes(87 + 3, 3), (std::vector<uint8_t>{0x12, 0x34, 0x56}));
  EXPECT_EQ(mouse_->Byte(166), 1);
  // Emptying the store and reading the device again makes sure the values checked below come from
  // the mouse and not from the edit above.
  DeviceSettings_T402.Set({});
  int newLayout = 0;
  ASSERT_EQ(Manager().ReadDeviceData_T402(&newLayout), 0);
  ASSERT_TRUE(Manager().ReadCpiSettings_T402());
  EXPECT_EQ(DeviceSettings_T402.Copy().CpiStages[1].Green, 0x34);
  EXPECT_EQ(DeviceSettings_T402.Copy().CurrentCpiStage, 2);
}

TEST_F(T402LibraryTest, WithoutTheMouseWritesFail) {
  PlugAndRead();
  ASSERT_TRUE(Manager().ReadProfileKeys_T402(0, 12));
  // The keys are read before unplugging; with an empty ProfileKeys0 the key write would be refused
  // for its index and never try the mouse.
  platform::simbus::UnplugAll();
  // A changed button (one the library's copy holds already is not sent at all).
  DeviceSettings_T402.Lock()->ProfileKeys0[0].Value ^= 0x01;
  EXPECT_FALSE(Manager().WriteProfileKey_T402(0, 0));
  EXPECT_FALSE(Manager().WriteFireKey_T402(0));
  EXPECT_FALSE(Manager().SetMacroData_T402(0, nullptr, nullptr, 0));
}

TEST_F(T402LibraryTest, OldLayoutReadsTheThirdTableAndTenFireRecords) {
  PlugAndRead(sim::t402::Layout::Old);
  EXPECT_EQ(DeviceSettings_T402.Copy().NewLayout, 0);
  EXPECT_TRUE(Manager().ReadProfileKeys_T402(2, 12));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Manager().ReadFireMacro_T402(i));
  EXPECT_TRUE(Manager().ReadLedSettings_T402());
  const DeviceSettingsT402 s = DeviceSettings_T402.Copy();
  ASSERT_EQ(s.ProfileKeys2.size(), 12u);
  // In the old layout the third key table starts at 290, the address where the new layout keeps
  // its first fire script.
  EXPECT_EQ(std::vector<uint8_t>({s.ProfileKeys2[0].Class, s.ProfileKeys2[0].Flags}), mouse_->Bytes(290, 2));
  EXPECT_EQ(s.FireRecords.size(), 10u);
  EXPECT_TRUE(s.UartLedColors.empty());
}

}  // namespace
