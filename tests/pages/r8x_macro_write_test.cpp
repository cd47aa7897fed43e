// The write button of the R8X and R8X_Driver pages sends every macro a button holds as its file
// holds it at that moment: a macro edited after it was given to a button (a step deleted, its repeat
// option changed, renamed, or its file entry deleted) reaches the mouse with the next write, the
// macros behind it move and their buttons with them. Macros that no longer fit are not written.
//
// Macros are given to buttons by the family's real assignment (keyedit::CarryOutAssignment) from
// the page's button dialog hook; the mouse's memory tells what reached it.
#include <gmock/gmock.h>

#include <map>
#include <mutex>

#include "app/files/file_helpers.h"
#include "app/macros/macro_file.h"
#include "keyedit/r8x_model.h"
#include "pages/common/subpages.h"
#include "r8x_fixture.h"

namespace r8xtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace layout = sim::r8x;

// What the macro tests need of a model beyond the page fixture's model.
struct R8xMacroModel : R8xModel {
  using KeyTraits = keyedit::R8xTraits;
  // An R8X macro as its file keeps it: loop-end flag, the number of bytes that follow, steps, the
  // checksum last; `length` data bytes in all.
  static std::vector<uint8_t> Data(size_t length, uint8_t loopEnd, uint8_t fill) {
    std::vector<uint8_t> data(length, 0);
    data[0] = loopEnd;
    data[1] = static_cast<uint8_t>(length - 2);
    for (size_t i = 2; i + 1 < length; ++i) data[i] = static_cast<uint8_t>(fill + i % 0x30);
    data[length - 1] = CalcMacroChecksum(std::span<const uint8_t>(data.data(), length - 1));
    return data;
  }
  // The bytes of the macro that reach the mouse: as many as its length byte says.
  static size_t UsedLength(const std::vector<uint8_t>& data) { return size_t{data[1]} + 2; }
};

struct R8xDriverMacroModel : R8xDriverModel {
  using KeyTraits = keyedit::R8xDriverTraits;
  // An R8X_Driver macro as its file keeps it: the whole 2016-byte field, a 16-bit length.
  static std::vector<uint8_t> Data(size_t used, uint8_t loopEnd, uint8_t fill) {
    std::vector<uint8_t> data(2016, 0);
    data[0] = loopEnd;
    data[1] = static_cast<uint8_t>((used - 3) >> 8);
    data[2] = static_cast<uint8_t>(used - 3);
    for (size_t i = 3; i + 1 < used; ++i) data[i] = static_cast<uint8_t>(fill + i % 0x30);
    data[used - 1] = CalcMacroChecksum(std::span<const uint8_t>(data.data(), used - 1));
    return data;
  }
  static size_t UsedLength(const std::vector<uint8_t>& data) { return (size_t{data[1]} << 8 | data[2]) + 3; }
};

template <class Model>
class R8xMacroWriteTest : public R8xFamilyFixture<Model> {
 public:
  using Base = R8xFamilyFixture<Model>;

  void SetUp() override {
    Base::SetUp();
    // The page's button dialog: the test names the macro, the family's assignment places it.
    pages::RegisterR8XKeyDialog(Model::kModel, [this](uikit::CPaintManagerUI&, int profile, int button) {
      if (!chosen_) return false;
      const keyedit::R8xChoice choice{{}, chosen_};
      return keyedit::CarryOutAssignment<typename Model::KeyTraits>({profile, button}, choice) ==
             keyedit::R8xAssignResult::Ok;
    });
  }

  // Gives `macro` to button `button` (1-based, profile 1) through the page's button row.
  void Give(const MacroItemPtr& macro, int button) {
    chosen_ = macro;
    this->Click(this->S("profile_key_%s_") + std::to_string(button));
    chosen_ = nullptr;
  }
  void Write() {
    this->Click(this->S("write_data_%s"));
    EXPECT_THAT(this->RunWrites(), ElementsAre(0));
  }
  // Changes a macro's bytes as the macro editor does: in place, under the model's store lock.
  static void Edit(const MacroItemPtr& macro, const std::function<void(MacroItem&)>& change) {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(Model::kModel));
    change(*macro);
  }

  // Every button of `expected` (profile 1, 1-based) plays its macro on the mouse: the mouse's
  // record has the class the macro's loop-end flag asks for and an address where the mouse holds
  // the macro's name and bytes as the macro holds them now.
  void ExpectMouseHolds(const std::map<int, MacroItemPtr>& expected) {
    const std::vector<uint8_t> memory = this->mouse_->Memory();
    for (const auto& [button, macro] : expected) {
      SCOPED_TRACE("button " + std::to_string(button) + " (" + A(macro->name) + ")");
      const size_t at = layout::KeyRecordAddress(0, button - 1);
      EXPECT_EQ(memory[at], macro->data[0] == 1 ? 14 : 6);
      const size_t address = size_t{memory[at + 1]} << 8 | memory[at + 2];
      ASSERT_GE(address, layout::kMacroAreaStart + Model::Traits().macroAddressOffset);
      const size_t name = address - Model::Traits().macroAddressOffset;
      const std::vector<uint8_t> wantName = EncodeMacroName(macro->name, layout::kMacroNameSize);
      EXPECT_EQ(std::vector<uint8_t>(memory.begin() + name, memory.begin() + name + layout::kMacroNameSize), wantName);
      const size_t used = Model::UsedLength(macro->data);
      const size_t data = name + layout::kMacroNameSize;
      ASSERT_LE(data + used, memory.size());
      EXPECT_EQ(std::vector<uint8_t>(memory.begin() + data, memory.begin() + data + used),
                std::vector<uint8_t>(macro->data.begin(), macro->data.begin() + used));
      // The page's record and its text follow the mouse.
      EXPECT_EQ(this->Text(this->S("profile_key_%s_") + std::to_string(button)), A(macro->name));
    }
  }

  MacroItemPtr chosen_;
};

using MacroModels = ::testing::Types<R8xMacroModel, R8xDriverMacroModel>;
TYPED_TEST_SUITE(R8xMacroWriteTest, MacroModels);

TYPED_TEST(R8xMacroWriteTest, TheWriteSendsEveryMacroAButtonHoldsAsItsFileHoldsItNow) {
  using Model = TypeParam;
  this->OpenConnected();
  // Alpha (130 bytes) on buttons 5 and 3, Beta behind it on button 4; Alpha is in a macro file.
  MacroItemPtr alpha = MakeMacroItem(u"Alpha", Model::Data(130, 0, 0x80));
  MacroItemPtr beta = MakeMacroItem(u"Beta", Model::Data(40, 0, 0x40));
  MacroFolderStoreOf(Model::kModel).Lock()->emplace(u"Set.hex", MacroList{alpha});
  this->Give(alpha, 5);
  this->Give(beta, 4);
  this->Give(alpha, 3);
  this->Write();
  this->ExpectMouseHolds({{5, alpha}, {3, alpha}, {4, beta}});
  const std::vector<uint8_t> before = this->mouse_->Memory();

  struct Step {
    const char* what;
    std::function<void(MacroItem&)> edit;
  };
  const std::vector<Step> steps = {
      // Shorter by a step of two bytes: Beta moves forward (on the R8X) and its button with it.
      {"a step deleted", [](MacroItem& m) { m.data = Model::Data(128, m.data[0], 0x80); }},
      // "Stop at once": the loop-end flag becomes 1, which the buttons play as class 14.
      {"repeat option changed",
       [](MacroItem& m) {
         m.data[0] = 1;
         const size_t used = Model::UsedLength(m.data);
         m.data[used - 1] = CalcMacroChecksum(std::span<const uint8_t>(m.data.data(), used - 1));
       }},
      {"renamed", [](MacroItem& m) { m.name = u"Alpha 2"; }},
      {"a step added", [](MacroItem& m) { m.data = Model::Data(150, m.data[0], 0x90); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    this->Edit(alpha, step.edit);
    this->Write();
    this->ExpectMouseHolds({{5, alpha}, {3, alpha}, {4, beta}});
    EXPECT_THAT(this->messages_, IsEmpty());
  }
  EXPECT_NE(this->mouse_->Memory(), before);

  // Deleted from its file: the buttons keep playing it, and the write still sends it whole.
  MacroFolderStoreOf(Model::kModel).Lock()->clear();
  this->Write();
  this->ExpectMouseHolds({{5, alpha}, {3, alpha}, {4, beta}});
  EXPECT_THAT(this->messages_, IsEmpty());
}

// The R8X's macro memory is small: macros that grew past it after they were placed are not
// written, the user hears so, and the mouse keeps its macros whole; the rest of the write goes on.
TEST_F(R8xPageTest, MacrosThatNoLongerFitAreNotWrittenAndTheUserIsTold) {
  OpenConnected();
  std::map<int, MacroItemPtr> given;
  pages::RegisterR8XKeyDialog(DeviceModel::R8X, [&](uikit::CPaintManagerUI&, int profile, int button) {
    return keyedit::CarryOutAssignment<keyedit::R8xTraits>({profile, button}, {{}, given.at(button + 1)}) ==
           keyedit::R8xAssignResult::Ok;
  });
  // Five macros of 150 bytes fit (the last ends at 984 + 150 <= 1248).
  for (int button = 3; button <= 7; ++button) {
    given[button] = MakeMacroItem(u"M" + U(std::to_string(button)), R8xMacroModel::Data(150, 0, 0x80));
    Click("profile_key_R8X_" + std::to_string(button));
  }
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  const std::vector<uint8_t> placed = mouse_->Memory();
  const auto macroArea = [](const std::vector<uint8_t>& m) {
    return std::vector<uint8_t>(m.begin() + layout::kMacroAreaStart, m.begin() + layout::kFireAreaAddress);
  };
  const auto records = [](const std::vector<uint8_t>& m) {
    const size_t from = layout::KeyRecordAddress(0, 0);
    return std::vector<uint8_t>(m.begin() + from, m.begin() + layout::KeyRecordAddress(2, 0));
  };

  // Two of them grow to 224 bytes: 148 more than the memory has room for.
  for (int button : {4, 6}) {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::R8X));
    given[button]->data = R8xMacroModel::Data(224, 0, 0xA0);
  }
  SetSlider("result_DPI1_slider_R8X", 11);
  sim::ClearCalls();
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(messages_, ElementsAre("The macros given to the buttons no longer fit into the mouse's macro memory and "
                                     "were not written; the mouse keeps its macros as they were. Shorten a macro or "
                                     "give a button another function."));
  EXPECT_THAT(CallsStarting("Device_Set_Marco_Buffer"), IsEmpty());
  EXPECT_EQ(macroArea(mouse_->Memory()), macroArea(placed));
  EXPECT_EQ(records(mouse_->Memory()), records(placed));
  // The other settings reached the mouse.
  EXPECT_EQ(mouse_->Byte(layout::kCpiValueAddress), 11);

  // One shrinks back: they fit again and the next write sends them all.
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::R8X));
    given[6]->data = R8xMacroModel::Data(100, 0, 0xB0);
  }
  messages_.clear();
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(messages_, IsEmpty());
  const std::vector<uint8_t> memory = mouse_->Memory();
  for (const auto& [button, macro] : given) {
    SCOPED_TRACE(button);
    const size_t at = layout::KeyRecordAddress(0, button - 1);
    const size_t data = (size_t{memory[at + 1]} << 8 | memory[at + 2]) - 1;
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + data, memory.begin() + data + macro->data.size()), macro->data);
  }
}

// A macro buffer the library refuses: the write tells it, and the buttons keep the addresses where
// the mouse holds their macros whole.
TEST_F(R8xPageTest, AMacroBufferTheLibraryRefusesIsToldAndTheButtonsStayWhereTheirMacrosAre) {
  OpenConnected();
  std::map<int, MacroItemPtr> given = {{3, MakeMacroItem(u"A", R8xMacroModel::Data(100, 0, 0x80))},
                                       {4, MakeMacroItem(u"B", R8xMacroModel::Data(60, 0, 0x40))}};
  pages::RegisterR8XKeyDialog(DeviceModel::R8X, [&](uikit::CPaintManagerUI&, int profile, int button) {
    return keyedit::CarryOutAssignment<keyedit::R8xTraits>({profile, button}, {{}, given.at(button + 1)}) ==
           keyedit::R8xAssignResult::Ok;
  });
  Click("profile_key_R8X_3");
  Click("profile_key_R8X_4");
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  const std::vector<uint8_t> placed = mouse_->Memory();
  const std::vector<uint8_t> bBytes = given[4]->data;

  // A shrinks, so that B would move; B's length byte claims more than the library takes.
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::R8X));
    given[3]->data = R8xMacroModel::Data(90, 0, 0x80);
    given[4]->data[1] = 250;
  }
  Click("write_data_R8X");
  EXPECT_THAT(RunWrites(), ElementsAre(0));
  EXPECT_THAT(messages_, ElementsAre("Reading or writing the device data failed. Please try again."));
  // The buttons hold the addresses they had, and B is whole there.
  const std::vector<uint8_t> memory = mouse_->Memory();
  for (int button : {3, 4}) {
    const size_t at = layout::KeyRecordAddress(0, button - 1);
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + at, memory.begin() + at + 3),
              std::vector<uint8_t>(placed.begin() + at, placed.begin() + at + 3))
        << button;
  }
  const size_t b = layout::KeyRecordAddress(0, 3);
  const size_t bData = (size_t{memory[b + 1]} << 8 | memory[b + 2]) - 1;
  EXPECT_EQ(std::vector<uint8_t>(memory.begin() + bData, memory.begin() + bData + bBytes.size()), bBytes);
  EXPECT_EQ(Text("profile_key_R8X_4"), "B");
}

}  // namespace
}  // namespace r8xtest
