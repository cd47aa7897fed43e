// The random extra delay of the T530's macros. Its two controls exist once; the folder-style macro
// page answers their changes when the page's layout hosts it (the program's layout), the T530 page
// otherwise (a layout with the file-style macro page and the controls of its own). Either way a
// change writes once, the edit is held to 1..255 and a read shows the value without a write.
#include <fstream>
#include <sstream>

#include "t530_fixture.h"
#include "uikit/resources.h"

namespace t530test {
namespace {

class RandomDelayTest : public T530PageTest {
 protected:
  void Toggle() {
    auto* box = Find<uikit::COptionUI>("random_time_check_T530");
    box->Selected(!box->IsSelected(), true);
    Pump();
  }
  // Each change asks for exactly one write of kind 13, which writes the value.
  void Check() {
    struct Change {
      const char* what;
      std::function<void()> act;
      int value;
      std::string text;
      bool editEnabled;
    };
    auto type = [this](const char* typed) { return [this, typed] { TypeInto("random_time_edit_T530", typed); }; };
    const Change changes[] = {
        {"box on", [this] { Toggle(); }, 10, "10", true},
        {"300 typed", type("300"), 255, "255", true},
        {"42 typed", type("42"), 42, "42", true},
        {"emptied", type(""), 1, "1", true},
        {"0 typed", type("0"), 1, "1", true},
        {"-7 typed", type("-7"), 1, "1", true},
        {"box off", [this] { Toggle(); }, 0, "0", false},
    };
    for (const Change& c : changes) {
      sim::ClearCalls();
      c.act();
      EXPECT_EQ(window_->writes, std::vector<int>{13}) << c.what;
      EXPECT_EQ(Store().RandomTime, c.value) << c.what;
      EXPECT_EQ(Text("random_time_edit_T530"), c.text) << c.what;
      EXPECT_EQ(Enabled("random_time_edit_T530"), c.editEnabled) << c.what;
      RunWrites();
      EXPECT_EQ(Calls(),
                std::vector<std::string>{"Device_Set_Increased_Random_Time(" + std::to_string(c.value) + ") = 0"})
          << c.what;
      EXPECT_EQ(mouse_->Byte(kRandomTime), c.value) << c.what;
    }
  }
};

// The program's layout: the folder page hosts the controls and answers them.
TEST_F(RandomDelayTest, TheFolderPageAnswersWhereTheLayoutHostsIt) {
  OpenConnected();
  ASSERT_TRUE(page_->HostsFolderMacroPage());
  Click("marco_manager_T530");
  Check();
}

// A layout of the T530 page with the file-style macro page carries the controls itself; the page
// then answers them. Its speed slider says the LED is not an RGB one.
class FilePageLayoutTest : public RandomDelayTest {
 protected:
  void SetUp() override {
    RandomDelayTest::SetUp();
    const fs::path skin = testDir_ / "Skin";
    fs::copy(kProgramFolder / "res" / "Skin", skin, fs::copy_options::recursive);
    std::ifstream in(skin / "XML" / "MousePage_T530.xml");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string layout = buffer.str();
    auto replace = [&](const std::string& from, const std::string& to) {
      const size_t at = layout.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      layout.replace(at, from.size(), to);
    };
    replace("<MacroSettingFolderPage_T530/>",
            "<HorizontalLayout height=\"30\">"
            "<CheckBox name=\"random_time_check_T530\" width=\"200\"/>"
            "<Edit name=\"random_time_edit_T530\" width=\"80\" numberonly=\"true\"/>"
            "</HorizontalLayout><MacroSettingFilePage_T530/>");
    replace("userdata=\"RGB\"", "userdata=\"Single\"");
    std::ofstream(skin / "XML" / "MousePage_T530.xml") << layout;
    uikit::SetResourcePath(U(skin.string() + "/"));
  }
  void TearDown() override {
    RandomDelayTest::TearDown();
    uikit::SetResourcePath(U((kProgramFolder / "res" / "Skin").string() + "/"));
    pages::T530Traits::SetLedType(u"RGB");
  }
};

TEST_F(FilePageLayoutTest, TheT530PageAnswersWhenNoFolderPageIsHosted) {
  PlugMouse([](sim::t402::Memory& m) { m[kRandomTime] = 33; });
  MacroFolderPageFlag_T530 = 1;
  OpenPage();
  ASSERT_FALSE(page_->HostsFolderMacroPage());
  EXPECT_EQ(MacroFolderPageFlag_T530, 0);
  EXPECT_EQ(page_->LedType(), u"Single");
  sim::ClearCalls();
  ASSERT_TRUE(ReadOnJobThread());
  // The read shows the value without a write, and tells the lighting read the LED is not RGB.
  EXPECT_TRUE(Selected("random_time_check_T530"));
  EXPECT_EQ(Text("random_time_edit_T530"), "33");
  EXPECT_TRUE(window_->writes.empty());
  EXPECT_EQ(Calls("Device_Get_LED_Breath_Rate_T530"),
            std::vector<std::string>{"Device_Get_LED_Breath_Rate_T530(&, &, 1) = 0"});
  // Switched off, then every change of the program's arrangement.
  Toggle();
  EXPECT_EQ(window_->writes, std::vector<int>{13});
  EXPECT_EQ(Store().RandomTime, 0);
  EXPECT_FALSE(Enabled("random_time_edit_T530"));
  RunWrites();
  EXPECT_EQ(mouse_->Byte(kRandomTime), 0);
  Check();
}

}  // namespace
}  // namespace t530test
