// The X and Y adjustments of a rapid-fire record travel as signed bytes: the program holds them as
// -128..127, the T417 and T530 libraries take them as the program passes them and keep the byte in
// the mouse, and the read gives the same values back. Through the program's operations, against
// the stand-in libraries of the program folder and simulated mice.
#include "app/stores/shared_stores.h"
#include "sim/t530/t530_mouse.h"
#include "t417_fixture.h"

namespace t417test {
namespace {

class FireAdjustmentTest : public T417PageTest {};

constexpr int8_t kAdjustments[][2] = {{-5, -128}, {-1, 127}, {0, 1}, {-128, -1}, {127, 0}};

// What a model's round trip needs: its mouse, its open, read, write and read-back operations.
struct Model {
  const char* name;
  const char* library;
  int slot;
  int scriptLength;
  std::shared_ptr<platform::simbus::SimulatedDevice> (*make)();
  bool (*open)();
  bool (*write)(int slot, int8_t x, int8_t y);
  std::pair<int, int> (*readBack)(int slot);  // the adjustments read again, or {999, 999}
};

DLLFunctionManager& M() { return *DLLFunctionManager::GetInstance(); }

const Model kModels[] = {
    {"T417", "CorvaneTek_T417", 9, 32,
     [] { return std::shared_ptr<platform::simbus::SimulatedDevice>(sim::MakeT417Mouse()); },
     [] {
       const DeviceIdsRecord ids = DeviceIds.Copy();
       return M().InitMCUDevice_T417(ids.T417Vid, ids.T417Pid, 1) == 0 && M().ReadDeviceData_T417() == 0;
     },
     [](int slot, int8_t x, int8_t y) {
       DeviceSettings_T417.Lock()->FireRecords.clear();
       for (int i = 0; i <= slot; ++i) M().ReadFireMacro_T417(i);
       {
         auto s = DeviceSettings_T417.Lock();
         s->FireRecords[static_cast<size_t>(slot)].XAdjust = x;
         s->FireRecords[static_cast<size_t>(slot)].YAdjust = y;
       }
       return M().WriteFireMacro_T417(slot);
     },
     [](int slot) {
       DeviceSettings_T417.Lock()->FireRecords.clear();
       if (M().ReadDeviceData_T417() != 0) return std::pair<int, int>{999, 999};
       for (int i = 0; i <= slot; ++i) M().ReadFireMacro_T417(i);
       const auto r = DeviceSettings_T417.Copy().FireRecords.at(static_cast<size_t>(slot));
       return std::pair<int, int>{r.XAdjust, r.YAdjust};
     }},
    {"T530", "CorvaneTek_T530", 6, 24,
     [] { return std::shared_ptr<platform::simbus::SimulatedDevice>(sim::MakeT530Mouse()); },
     [] {
       const DeviceIdsRecord ids = DeviceIds.Copy();
       return M().InitMCUDevice_T530(ids.T530Vid, ids.T530Pid, 1) == 0 && M().ReadDeviceData_T530() == 0;
     },
     [](int slot, int8_t x, int8_t y) {
       DeviceSettings_T530.Lock()->FireRecords.clear();
       for (int i = 0; i <= slot; ++i) M().ReadFireMacro_T530(i);
       {
         auto s = DeviceSettings_T530.Lock();
         s->FireRecords[static_cast<size_t>(slot)].XAdjust = x;
         s->FireRecords[static_cast<size_t>(slot)].YAdjust = y;
       }
       return M().WriteFireMacro_T530(slot);
     },
     [](int slot) {
       DeviceSettings_T530.Lock()->FireRecords.clear();
       if (M().ReadDeviceData_T530() != 0) return std::pair<int, int>{999, 999};
       for (int i = 0; i <= slot; ++i) M().ReadFireMacro_T530(i);
       const auto r = DeviceSettings_T530.Copy().FireRecords.at(static_cast<size_t>(slot));
       return std::pair<int, int>{r.XAdjust, r.YAdjust};
     }},
};

TEST_F(FireAdjustmentTest, NegativeAdjustmentsReachTheMouseAndComeBack) {
  for (const Model& model : kModels) {
    SCOPED_TRACE(model.name);
    DeviceSettings_T417.Set(DeviceSettingsT417{});
    DeviceSettings_T530.Set(DeviceSettingsT530{});
    platform::simbus::UnplugAll();
    auto mouse = std::dynamic_pointer_cast<sim::t402::T402Mouse>(model.make());
    ASSERT_NE(mouse, nullptr);
    platform::simbus::Plug(mouse);
    ASSERT_TRUE(model.open());
    for (const auto& [x, y] : kAdjustments) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      sim::ClearCalls(model.library);
      ASSERT_TRUE(model.write(model.slot, x, y));
      // The library saw the values as the program holds them.
      const std::vector<sim::Call> calls = sim::Calls(model.library);
      const auto set = std::find_if(calls.begin(), calls.end(), [](const sim::Call& c) {
        return c.name.rfind("Device_Set_Fire_Macro_Data_", 0) == 0;
      });
      ASSERT_NE(set, calls.end());
      EXPECT_EQ(set->Text(), std::string("Device_Set_Fire_Macro_Data_") + model.name + "(" +
                                 std::to_string(model.slot) + ", [" + std::to_string(model.scriptLength) + " bytes], " +
                                 std::to_string(x) + ", " + std::to_string(y) + ", " +
                                 std::to_string(set->args[4].value) + ", " + std::to_string(set->args[5].value) + ", " +
                                 std::to_string(set->args[6].value) + ") = 0");
      // The mouse keeps the bytes.
      EXPECT_EQ(mouse->Byte(171 + model.slot), static_cast<uint8_t>(x));
      EXPECT_EQ(mouse->Byte(181 + model.slot), static_cast<uint8_t>(y));
      // And a new read gives the values back.
      EXPECT_EQ(model.readBack(model.slot), (std::pair<int, int>{x, y}));
    }
  }
}

// Values that are no signed or unsigned byte are still refused.
TEST_F(FireAdjustmentTest, AdjustmentsBeyondAByteAreRefused) {
  for (const Model& model : kModels) {
    SCOPED_TRACE(model.name);
    platform::simbus::UnplugAll();
    platform::simbus::Plug(model.make());
    ASSERT_TRUE(model.open());
    std::vector<uint8_t> script(static_cast<size_t>(model.scriptLength), 0xFC);
    const std::string name = model.name;
    for (const auto& [x, y] : {std::pair<int, int>{-129, 0}, {0, 256}, {300, 0}}) {
      const int result = name == "T417" ? M().Device_Set_Fire_Macro_Data_T417(0, script.data(), x, y, 1, 2, 3)
                                        : M().Device_Set_Fire_Macro_Data_T530(0, script.data(), x, y, 1, 2, 3);
      EXPECT_EQ(result, -1) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace t417test
