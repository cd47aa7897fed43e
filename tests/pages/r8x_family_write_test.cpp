// Writes of the R8X and R8X_Driver pages checked on the mouse's memory and in the trace: a DPI
// stage's colour lands on its own stage; an image or factory profile traces no failure where none
// is (the R8X_Driver is away while it restarts); a read after an image that fails is told.
#include <gmock/gmock.h>

#include "pages/color/color_picker.h"
#include "platform/clock.h"
#include "r8x_fixture.h"
#include "tests/common/file_bytes.h"

namespace r8xtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace layout = sim::r8x;

template <class Model>
class R8xFamilyWriteTest : public R8xFamilyFixture<Model> {
 public:
  // Answers the next colour picker with `rgb` (0xRRGGBB), typed into its edits, and OK.
  void PickColour(uint32_t rgb) {
    this->host_->SetModalHandler([rgb](uikit::CWindowWnd& window) {
      auto* picker = dynamic_cast<ColorPicker*>(&window);
      ASSERT_NE(picker, nullptr) << "a message box instead of the colour picker";
      uikit::CPaintManagerUI& pm = picker->GetPaintManager();
      const std::pair<const char16_t*, uint32_t> channels[] = {
          {u"r_edit", rgb >> 16 & 0xFF}, {u"g_edit", rgb >> 8 & 0xFF}, {u"b_edit", rgb & 0xFF}};
      for (const auto& [edit, value] : channels) {
        pm.FindControl(edit)->SetText(U(std::to_string(value)));
        pm.SendNotify(pm.FindControl(edit), u"textchanged");
      }
      pm.SendNotify(pm.FindControl(u"okbtn"), u"click");
    });
  }
  std::string Stage(const char* pattern, int n) {
    std::string name = pattern;
    name.replace(name.find("%d"), 2, std::to_string(n));
    return this->S(name);
  }
};

using BothR8xModels = ::testing::Types<R8xModel, R8xDriverModel>;
TYPED_TEST_SUITE(R8xFamilyWriteTest, BothR8xModels);

TYPED_TEST(R8xFamilyWriteTest, AStageColourReachesTheMouseOnItsOwnStage) {
  this->OpenConnected();
  // All seven stages in use, so that every colour button can be pressed.
  this->ChooseItem(this->S("result_DPI_count_setting_%s"), 5);
  const std::vector<uint8_t> start = this->mouse_->Memory();
  const std::vector<uint8_t> startColours(start.begin() + layout::kCpiColorAddress,
                                          start.begin() + layout::kCpiColorAddress + 21);
  std::vector<uint8_t> colours = startColours;
  const std::pair<int, uint32_t> picks[] = {{1, 0x123456}, {4, 0xA0B0C0}, {7, 0x0D0E0F}};
  for (const auto& [stage, rgb] : picks) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    this->PickColour(rgb);
    this->Click(this->Stage("result_DPI%d_color_%s", stage));
    EXPECT_THAT(this->messages_, IsEmpty());
    EXPECT_EQ(this->Find(this->Stage("result_DPI%d_color_%s", stage))->GetBkColor(), 0xFF000000u | rgb);
    this->Click(this->S("write_data_%s"));
    EXPECT_THAT(this->RunWrites(), ElementsAre(0));
    // The mouse holds red, green and blue at the stage's three bytes; the other stages keep theirs.
    const size_t at = static_cast<size_t>(stage - 1) * 3;
    colours[at] = static_cast<uint8_t>(rgb >> 16);
    colours[at + 1] = static_cast<uint8_t>(rgb >> 8);
    colours[at + 2] = static_cast<uint8_t>(rgb);
    const std::vector<uint8_t> memory = this->mouse_->Memory();
    EXPECT_EQ(
        std::vector<uint8_t>(memory.begin() + layout::kCpiColorAddress, memory.begin() + layout::kCpiColorAddress + 21),
        colours);
  }
  EXPECT_NE(colours, startColours);
  // Read again, the page shows each stage's colour on its own button.
  for (int n = 1; n <= 7; ++n) this->Find(this->Stage("result_DPI%d_color_%s", n))->SetBkColor(0);
  ASSERT_TRUE(this->ReadOnJobThread());
  for (int n = 1; n <= 7; ++n) {
    const size_t at = static_cast<size_t>(n - 1) * 3;
    const uint32_t want = 0xFF000000u | uint32_t{colours[at]} << 16 | uint32_t{colours[at + 1]} << 8 | colours[at + 2];
    EXPECT_EQ(this->Find(this->Stage("result_DPI%d_color_%s", n))->GetBkColor(), want) << "stage " << n;
  }
}

TYPED_TEST(R8xFamilyWriteTest, AnImageAndAFactoryProfileTraceNoFailure) {
  using Model = TypeParam;
  platform::ScopedVirtualClock clock;
  this->OpenConnected();
  const fs::path file = this->testDir_ / "image.bin";
  testfiles::WriteFile(file, sim::R8xFamilyDevice::DefaultImage(Model::Traits(), 2));
  this->fileAnswer_ = U(file.string());
  this->trace_.clear();
  this->Click(this->S("import_data_%s"));
  this->Click(this->S("reset_data_%s_2"));
  EXPECT_THAT(this->RunWrites(), ElementsAre(3, 4));
  EXPECT_THAT(this->messages_, IsEmpty());
  EXPECT_EQ(this->page_->m_iConnected, 1);
  EXPECT_EQ(this->mouse_->Memory(), sim::R8xFamilyDevice::DefaultImage(Model::Traits(), 1));
  std::string text;
  for (const std::string& line : this->trace_) text += line + "\n";
  EXPECT_EQ(text.find("FAILED"), std::string::npos) << text;
  if constexpr (Model::kModel == DeviceModel::R8X_Driver) {
    // Each image made the mouse restart, and the page looked for it while it was away.
    EXPECT_EQ(this->mouse_->RestartCount(), 2);
    EXPECT_NE(text.find(") = -1 (away, restarting)"), std::string::npos) << text;
  }
}

// The R8X takes an image without restarting and is read at once: when that read fails, the user is
// told and the page no longer shows the values it had as the mouse's.
TEST_F(R8xPageTest, AReadThatFailsAfterAnImageIsToldAndThePageGreys) {
  struct Case {
    const char* what;
    std::function<void(R8xPageTest&)> press;
    int kind;
  };
  const Case cases[] = {
      {"import", [](R8xPageTest& t) { t.Click("import_data_R8X"); }, 3},
      {"factory profile 3", [](R8xPageTest& t) { t.Click("reset_data_R8X_3"); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    OpenConnected();
    messages_.clear();
    const fs::path file = testDir_ / "image.bin";
    testfiles::WriteFile(file, sim::R8xFamilyDevice::DefaultImage(layout::kR8x, 2));
    fileAnswer_ = U(file.string());
    // The image goes in (the first transfer), the read after it fails (the second).
    mouse_->FailEvery(2);
    c.press(*this);
    EXPECT_THAT(RunWrites(), ElementsAre(c.kind));
    mouse_->StopFailing();
    EXPECT_EQ(CallsStarting("Device_Set_Device_Data_R8X").size(), 1u);
    EXPECT_THAT(CallsStarting("ReadMCUDevice_R8X"), ElementsAre("ReadMCUDevice_R8X() = -1"));
    EXPECT_THAT(messages_, ElementsAre("Reading or writing the device data failed. Please try again."));
    EXPECT_EQ(page_->m_iConnected, 0);
    EXPECT_FALSE(PanelEnabled());
    // The next read shows what the mouse holds.
    ASSERT_TRUE(ReadOnJobThread());
    EXPECT_TRUE(PanelEnabled());
    EXPECT_EQ(Text("result_DPI1_edit_R8X"), A(page_->DpiValueTable().at(mouse_->Byte(layout::kCpiValueAddress))));
  }
}

}  // namespace
}  // namespace r8xtest
