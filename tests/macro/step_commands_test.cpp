// Editing, inserting and deleting steps on a file page through scripted value dialogs, the loop and
// delay options, the fields' corrections, and the insert relay between pages.

#include <gtest/gtest.h>

#include <algorithm>

#include "macro_page_fixture.h"
#include "macrolib/model_pages.h"
#include "uikit/treeview.h"

namespace macrotest {
namespace {

using Rows = std::vector<std::pair<int, int>>;

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class StepCommandsTest : public MacroPageTest {
 protected:
  void Edit(int row) {
    SelectStep(row);
    Menu(u"Marco_Content_list", u"menu_Content_Edit");
  }
};

TEST_F(StepCommandsTest, AButtonRowBecomesAnotherButtonOfTheSameKind) {
  Open(DeviceModel::T402, {Item(u"Click", {0xFD, 0x01, 0xA1, 0xFE, 0x00, 0x32, 0x21, 0xFC, 0x00})});
  SelectMacro(0);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeButton);
    EXPECT_TRUE(d.Visible(u"result_mouse_combo"));
    EXPECT_FALSE(d.Visible(u"result_value"));
    d.ChooseButton(1);
    d.Cancel();
  });
  Edit(0);
  EXPECT_EQ(Shown()[0], std::make_pair(0xA1, 0xA1));
  EXPECT_FALSE(fs::exists(ModelFile()));
  EXPECT_TRUE(Find(u"marco_edit_container")->IsEnabled());

  Expect([](DialogDriver& d) {
    d.ChooseButton(1);
    d.Ok();
  });
  Edit(0);
  EXPECT_EQ(Shown(), (Rows{{0xA2, 0}, {0xFE, 50}, {0x21, 0x21}}));
  EXPECT_EQ(ShownTexts()[0], u"{x 4}{i Image\\macroicons.png 18 2}{x 4}[*055]");
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0xA2, 0xFE, 0x00, 0x32, 0x21, 0xFC, 0x00}));
  EXPECT_EQ(FileBytes(), Record(u"Click", Data(0)));
  EXPECT_EQ(StepList()->GetCurSel(), 0);

  Expect([](DialogDriver& d) {
    d.ChooseButton(2);
    d.Ok();
  });
  Edit(2);
  EXPECT_EQ(Shown()[2], std::make_pair(0x24, 0));
  EXPECT_EQ(ShownTexts()[2], u"{x 4}{i Image\\macroicons.png 18 1}{x 4}[*056]");
}

TEST_F(StepCommandsTest, DelaysAreEnteredWithinTheModelsRange) {
  Open(DeviceModel::T530, {Item(u"Wait", {0xFD, 0x01, 0xFE, 0x00, 0x64, 0xFC, 0x00})});
  SelectMacro(0);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeNumber);
    EXPECT_EQ(d.Text(u"result_value"), u"100");  // the step's value
    d.Set(u"result_value", u"70000");
    EXPECT_EQ(d.Text(u"result_value"), u"65534");
    d.Set(u"result_value", u"-5");
    EXPECT_EQ(d.Text(u"result_value"), u"0");
    d.Set(u"result_value", u"65534");
    d.Ok();
  });
  Edit(0);
  EXPECT_EQ(Shown(), (Rows{{0xFE, 65534}}));
  EXPECT_EQ(ShownTexts()[0], u"{x 4}{i Image\\macroicons.png 18 0}{x 4}65534 ms");
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0xFE, 0xFF, 0xFE, 0xFC, 0x00}));

  window_->DestroyWindow();
  delete window_;
  Open(DeviceModel::R8X, {Item(u"Wait", {0x00, 0x06, 0xFD, 0x00, 0xFE, 0x0C, 0xFC, 0xB3})});
  SelectMacro(0);
  Expect([](DialogDriver& d) {
    auto* edit = dynamic_cast<uikit::CEditUI*>(d.Find(u"result_value"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsNumberOnly());
    EXPECT_FALSE(edit->IsLeadingMinusAllowed());
    EXPECT_EQ(edit->GetText(), u"12");  // 96 ms in units of 8 ms
    EXPECT_EQ(d.Dialog().GetPaintManager().GetFocus(), edit);
    d.Set(u"result_value", u"300");
    EXPECT_EQ(d.Text(u"result_value"), u"255");
    d.Ok();
  });
  Edit(0);
  EXPECT_EQ(Shown(), (Rows{{0xFE, 2040}}));
  EXPECT_EQ(Data(0), (Bytes{0x00, 0x06, 0xFD, 0x00, 0xFE, 0xFF, 0xFC, 0xA6}));
}

TEST_F(StepCommandsTest, MovesOfBothFamilies) {
  Open(DeviceModel::T402, {Item(u"Move", {0xFD, 0x01, 0x04, 0x01, 0x02, 0xFC, 0x00})});
  SelectMacro(0);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeMoveXY);
    EXPECT_TRUE(d.Visible(u"result_value2"));
    EXPECT_TRUE(d.Visible(u"x_value_message"));
    d.Set(u"result_value", u"-128");
    d.Set(u"result_value2", u"200");
    EXPECT_EQ(d.Text(u"result_value2"), u"127");
    d.Ok();
  });
  Edit(0);
  EXPECT_EQ(Shown(), (Rows{{0x04, 0x807F}}));
  EXPECT_EQ(ShownTexts()[0], u"{x 4}{i Image\\macroicons.png 18 3}{x 4}X: -128  Y: 127");
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0x04, 0x80, 0x7F, 0xFC, 0x00}));

  window_->DestroyWindow();
  delete window_;
  Open(DeviceModel::R8X_Driver, {Item(u"Move", {0x00, 0x00, 0x08, 0xFD, 0x00, 0xFB, 0x01, 0xFA, 0x02, 0xFC, 0x5A})});
  SelectMacro(0);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeMoveY);
    EXPECT_FALSE(d.Visible(u"result_value"));
    EXPECT_TRUE(d.Visible(u"result_value2"));
    EXPECT_TRUE(d.Visible(u"y_value_message"));
    d.Set(u"result_value2", u"-9");
    d.Ok();
  });
  Edit(1);
  EXPECT_EQ(Shown(), (Rows{{0xFB, 1}, {0xFA, -9}}));
  EXPECT_EQ(ShownTexts()[1], u"{x 4}{i Image\\macroicons.png 18 3}{x 4}Y: -9");
}

TEST_F(StepCommandsTest, AKeyRowTakesTheCapturedKey) {
  Open(DeviceModel::T417, {Item(u"Keys", {0xFD, 0x01, 0x82, 0x04, 0x02, 0x04, 0x81, 0x01, 0xA8, 0xFC, 0x00})});
  SelectMacro(0);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeKey);
    EXPECT_TRUE(d.Dialog().IsKeyHookInstalled());
    d.Key('X');
    d.Key('B');  // the last key released counts
    EXPECT_EQ(d.Text(u"result_value"), u"B");
    EXPECT_EQ(d.Text(u"result_value2"), u"");
    d.Ok();
  });
  Edit(0);
  EXPECT_EQ(platform::inputhook::KeyboardHookCount(), 0);
  EXPECT_EQ(Shown(), (Rows{{0x82, 0x05}, {0x02, 0x04}, {0x81, 1}, {0xA8, 0xA8}}));

  // A modifier key makes the row a modifier row of the same kind.
  Expect([](DialogDriver& d) {
    d.Key(platform::input::VK_RSHIFT);
    EXPECT_EQ(d.Text(u"result_value"), u"Shift");
    EXPECT_EQ(d.Text(u"result_value2"), u"Special");
    d.Ok();
  });
  Edit(1);
  EXPECT_EQ(Shown()[1], std::make_pair(0x01, 2));
  EXPECT_EQ(ShownTexts()[1], u"{x 4}{i Image\\macroicons.png 18 1}{x 4}Shift");

  // OK before any key names no key: the row keeps its key.
  Expect([](DialogDriver& d) { d.Ok(); });
  Edit(0);
  EXPECT_EQ(Shown()[0], std::make_pair(0x82, 0x05));
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0x82, 0x05, 0x01, 0x02, 0x81, 0x01, 0xA8, 0xFC, 0x00}));

  // Modifier rows and side-button rows open no dialog.
  Edit(2);
  Edit(3);
  EXPECT_EQ(dialogModes_.size(), 3u);
}

TEST_F(StepCommandsTest, InsertingClicksDelaysKeysAndMoves) {
  Open(DeviceModel::T530, {Item(u"Ins", {0x00})});
  // No macro selected: the user is told, nothing is inserted, and the combo is ready again.
  Insert(3);
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*646]"});
  EXPECT_EQ(FindAs<uikit::CComboUI>(u"macro_insert_combo")->GetCurSel(), -1);
  EXPECT_TRUE(Shown().empty());

  SelectMacro(0);
  Insert(3);  // a left click at the end: press, 50 ms, release
  EXPECT_EQ(Shown(), (Rows{{0xA1, 1}, {0xFE, 50}, {0x21, 1}}));
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0xA1, 0xFE, 0x00, 0x32, 0x21, 0xFC, 0x00}));
  EXPECT_EQ(FindAs<uikit::CComboUI>(u"macro_insert_combo")->GetCurSel(), -1);

  SelectStep(1);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeNumber);
    d.Set(u"result_value", u"25");
    d.Ok();
  });
  Insert(2);
  EXPECT_EQ(Shown(), (Rows{{0xA1, 1}, {0xFE, 50}, {0xFE, 25}, {0x21, 1}}));
  EXPECT_EQ(StepList()->GetCurSel(), 1);
  EXPECT_TRUE(Find(u"marco_edit_container")->IsVisible());

  // A captured Shift makes a modifier press.
  SelectStep(3);
  Expect([](DialogDriver& d) {
    d.Key(platform::input::VK_LSHIFT);
    d.Ok();
  });
  Insert(0);
  EXPECT_EQ(Shown().back(), std::make_pair(0x81, 2));
  EXPECT_EQ(ShownTexts().back(), u"{x 4}{i Image\\macroicons.png 18 2}{x 4}Shift");
  Expect([](DialogDriver& d) {
    d.Key('Z');
    d.Ok();
  });
  StepList()->SelectItem(-1, false);
  Insert(1);
  EXPECT_EQ(Shown().back(), std::make_pair(0x02, 0x1D));
  Expect([](DialogDriver& d) {
    d.Set(u"result_value", u"-1");
    d.Set(u"result_value2", u"5");
    d.Ok();
  });
  Insert(6);
  EXPECT_EQ(Shown().back(), std::make_pair(0x04, 0xFF05));
  EXPECT_EQ(ShownTexts().back(), u"{x 4}{i Image\\macroicons.png 18 3}{x 4}X: -1  Y: 5");
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0xA1, 0xFE, 0x00, 0x32, 0xFE, 0x00, 0x19, 0x21, 0x81, 0x02, 0x02, 0x1D, 0x04,
                            0xFF, 0x05, 0xFC, 0x00}));
}

TEST_F(StepCommandsTest, InsertingOnTheR8XFamily) {
  Open(DeviceModel::R8X, {Item(u"Ins", {})});
  SelectMacro(0);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeMoveXY);
    d.Set(u"result_value", u"3");
    d.Set(u"result_value2", u"-4");
    d.Ok();
  });
  Insert(6);
  Expect([](DialogDriver& d) {
    d.Set(u"result_value", u"25");
    d.Ok();
  });
  Insert(2);
  Insert(4);
  EXPECT_EQ(Shown(), (Rows{{0xFB, 3}, {0xFA, -4}, {0xFE, 200}, {0xA2, 2}, {0xFE, 48}, {0x22, 2}}));
  EXPECT_EQ(ShownTexts()[0], u"{x 4}{i Image\\macroicons.png 18 3}{x 4}X: 3");
  EXPECT_EQ(ShownTexts()[2], u"{x 4}{i Image\\macroicons.png 18 0}{x 4}200 ms");
  EXPECT_EQ(ShownTexts()[4], u"{x 4}{i Image\\macroicons.png 18 0}{x 4}48 ms");
  EXPECT_EQ(Data(0),
            (Bytes{0x00, 0x0E, 0xFD, 0x00, 0xFB, 0x03, 0xFA, 0xFC, 0xFE, 0x19, 0xA2, 0xFE, 0x06, 0x22, 0xFC, 0x80}));
}

TEST_F(StepCommandsTest, AnInsertionThatDoesNotFitIsRefusedBeforeAnyDialog) {
  // T402 counted at 221 bytes (base 5 and 216 bytes of rows): a key step fits, a delay does not.
  Bytes data = {0xFD, 0x01};
  for (int i = 0; i < 108; ++i) data.insert(data.end(), {0x82, 0x04});
  data.insert(data.end(), {0xFC, 0x00});
  Open(DeviceModel::T402, {Item(u"Full", data)});
  SelectMacro(0);
  EXPECT_TRUE(page_->HasRoomForStep(2));
  EXPECT_FALSE(page_->HasRoomForStep(3));
  Insert(2);
  EXPECT_EQ(dialogModes_.size(), 0u);
  EXPECT_EQ(Shown().size(), 108u);
  EXPECT_EQ(FindAs<uikit::CComboUI>(u"macro_insert_combo")->GetCurSel(), 2);
  Expect([](DialogDriver& d) {
    d.Key('A');
    d.Ok();
  });
  FindAs<uikit::CComboUI>(u"macro_insert_combo")->SelectItem(-1, false);
  Insert(0);
  EXPECT_EQ(Shown().size(), 109u);
  EXPECT_EQ(Data(0).size(), 222u);
}

TEST_F(StepCommandsTest, ACancelledInsertionStoresTheLoopOptionsShown) {
  // A macro without a loop step shows the options as they were; the next encoding takes them.
  Open(DeviceModel::T402,
       {Item(u"Loop", {0xFD, 0x03, 0xA4, 0x24, 0xFC, 0x00}), Item(u"Bare", {0xA4, 0x24, 0xFC, 0x00})});
  SelectMacro(0);
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"3");
  SelectMacro(1);
  EXPECT_FALSE(fs::exists(ModelFile()));
  Expect([](DialogDriver& d) { d.Cancel(); });
  Insert(2);
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Data(1), (Bytes{0xFD, 0x03, 0xA4, 0x24, 0xFC, 0x00}));
  EXPECT_EQ(FileBytes(), Concat(Record(u"Loop", Data(0)), Record(u"Bare", Data(1))));
}

TEST_F(StepCommandsTest, ALoopOptionOrCountChangedIsStoredInTheSelectedMacroAtOnce) {
  Open(DeviceModel::T402, {Item(u"Loop", {0xFD, 0x03, 0xA4, 0x24, 0xFC, 0x00})});
  // With no macro selected an option only sets the mode.
  Click(u"circle_all");
  EXPECT_EQ(page_->m_iLoopMode, 1);
  EXPECT_FALSE(fs::exists(ModelFile()));
  SelectMacro(0);
  EXPECT_EQ(page_->m_iLoopMode, 0);
  Click(u"circle_all");
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x00, 0xA4, 0x24, 0xFC, 0x00}));
  EXPECT_EQ(FileBytes(), Record(u"Loop", Data(0)));
  Click(u"circle_setting");
  TypeInto(u"circle_edit", u"25");
  EXPECT_EQ(Data(0), (Bytes{0xFD, 25, 0xA4, 0x24, 0xFC, 0x00}));
  EXPECT_EQ(FileBytes(), Record(u"Loop", Data(0)));
  // Shown again, the macro shows what it holds.
  Click(u"circle_all");
  Click(u"circle_setting");
  TypeInto(u"circle_edit", u"254");
  Names()->SelectItem(-1, false);
  SelectMacro(0);
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"254");
  EXPECT_EQ(Data(0), (Bytes{0xFD, 254, 0xA4, 0x24, 0xFC, 0x00}));

  // A damaged macro (its stored steps could not be read) keeps its bytes: an option alone does
  // not replace them with an empty macro.
  window_->DestroyWindow();
  delete window_;
  fs::remove(ModelFile());
  MacroItemPtr damaged = Item(u"Bad", {});
  damaged->undecodable = Bytes(224, 0x82);
  Open(DeviceModel::T402, {damaged});
  SelectMacro(0);
  Click(u"circle_all");
  EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*648]"});
  messages_.clear();
  TypeInto(u"circle_edit", u"9");
  EXPECT_EQ(Macros()[0]->undecodable, Bytes(224, 0x82));
  EXPECT_TRUE(Macros()[0]->data.empty());
  EXPECT_FALSE(fs::exists(ModelFile()));

  // The R8X_Driver's "stop at once" (loop end) option too.
  window_->DestroyWindow();
  delete window_;
  const macro::MacroModelTraits& driver = macro::MacroTraitsOf(DeviceModel::R8X_Driver);
  const std::vector<macro::MacroStep> none;
  Open(DeviceModel::R8X_Driver, {Item(u"Stop", *macro::EncodeMacroSteps(driver, none, {0, 1, 1}))});
  SelectMacro(0);
  EXPECT_EQ(page_->m_iLoopEndMode, 1);
  Click(u"circle_stop");
  EXPECT_EQ(Data(0)[0], 0x01);
  EXPECT_EQ(Data(0), *macro::EncodeMacroSteps(driver, none, {0, 0, 1}));
  EXPECT_EQ(FileBytes(), Record(u"Stop", Data(0)));
  EXPECT_TRUE(messages_.empty());
}

// A count typed for a damaged macro would replace its stored bytes with an empty macro. While the
// user types, nothing is stored and nothing said; leaving the field refuses the count once, and the
// field shows the count it showed for the macro again.
TEST_F(StepCommandsTest, ACountTypedForADamagedMacroIsRefusedOnceWhenTheUserLeavesTheField) {
  const std::vector<macro::MacroStep> steps{{macro::kKeyPress, 0x04}, {macro::kKeyRelease, 0x04}};
  for (DeviceModel model : macro::kMacroModels) {
    SCOPED_TRACE(static_cast<int>(model));
    CloseWindow();
    messages_.clear();
    const macro::MacroModelTraits& traits = macro::MacroTraitsOf(model);
    const Bytes five = *macro::EncodeMacroSteps(traits, steps, {0, 1, 5});
    const Bytes undecodable(traits.dataBytes, 0x82);
    MacroItemPtr damaged = Item(u"Bad", {});
    damaged->undecodable = undecodable;
    Open(model, {Item(u"Five", five), damaged});
    fs::remove(ModelFile());
    SelectMacro(0);
    SelectMacro(1);
    // Its bytes show no count: the field shows the one it held.
    ASSERT_EQ(Find(u"circle_edit")->GetText(), u"5");
    for (const char16_t* typed : {u"", u"3", u"30"}) TypeInto(u"circle_edit", typed);
    EXPECT_EQ(Find(u"circle_edit")->GetText(), u"30");
    EXPECT_TRUE(messages_.empty());
    Leave(u"circle_edit");
    EXPECT_EQ(messages_, std::vector<std::u16string>{u"[*648]"});
    EXPECT_EQ(Find(u"circle_edit")->GetText(), u"5");
    // Left as shown, or typed back to the count shown: nothing to refuse.
    Leave(u"circle_edit");
    TypeInto(u"circle_edit", u"");
    TypeInto(u"circle_edit", u"5");
    Leave(u"circle_edit");
    EXPECT_EQ(messages_.size(), 1u);
    // Emptied and left: the 1 the field gets is refused as well.
    TypeInto(u"circle_edit", u"");
    Leave(u"circle_edit");
    EXPECT_EQ(messages_, std::vector<std::u16string>(2, u"[*648]"));
    EXPECT_EQ(Find(u"circle_edit")->GetText(), u"5");
    EXPECT_EQ(Macros()[1]->undecodable, undecodable);
    EXPECT_TRUE(Macros()[1]->data.empty());
    EXPECT_EQ(Data(0), five);
    EXPECT_FALSE(fs::exists(ModelFile()));
  }
}

// A loop option the page refuses (a damaged macro, or a loop step that would not fit) is clicked
// for real: the option is selected after the click is answered, and is put back to what the page
// held. The user is told why; nothing is stored.
TEST_F(StepCommandsTest, ARefusedLoopOptionClickIsToldAndTheOptionsShowWhatTheyShowedBefore) {
  Bytes full = {0x82, 0x05};  // 485 bytes of steps under "continue" on the T530
  full.insert(full.end(), 481, 0xA1);
  full.insert(full.end(), {0x02, 0x05, 0xFC, 0x00});
  struct Case {
    DeviceModel model;
    std::u16string_view click;
    bool damaged;
    const char16_t* message;
  };
  const Case cases[] = {
      {DeviceModel::T402, u"circle_all", true, u"[*648]"},
      {DeviceModel::T417, u"circle_all", true, u"[*648]"},
      {DeviceModel::T530, u"circle_stop_any_key", true, u"[*648]"},
      {DeviceModel::R8X, u"circle_all", true, u"[*648]"},
      {DeviceModel::R8X_Driver, u"circle_stop", true, u"[*648]"},
      {DeviceModel::T530, u"circle_setting", false, u"[*620]"},
  };
  static constexpr std::u16string_view kOptions[] = {u"circle_setting", u"circle_all", u"circle_stop_any_key",
                                                     u"circle_stop", u"circle_continue"};
  auto shownOptions = [&] {
    std::vector<std::string> shown;
    for (std::u16string_view base : kOptions) {
      auto* option = FindAs<uikit::COptionUI>(base);
      if (option != nullptr && option->IsSelected()) shown.push_back(A(std::u16string(base)));
    }
    return shown;
  };
  for (const Case& c : cases) {
    const std::string what = A(Name(c.click));
    CloseWindow();
    messages_.clear();
    MacroItemPtr item = Item(u"M", c.damaged ? Bytes{} : full);
    const Bytes undecodable(macro::MacroTraitsOf(c.model).dataBytes, 0x82);
    if (c.damaged) item->undecodable = undecodable;
    Open(c.model, {item});
    fs::remove(ModelFile());
    SelectMacro(0);
    const std::vector<std::string> before = shownOptions();
    const int loopMode = page_->m_iLoopMode;
    const int loopEndMode = page_->m_iLoopEndMode;
    ASSERT_FALSE(FindAs<uikit::COptionUI>(c.click)->IsSelected()) << what;
    host_->Click(Find(c.click));
    host_->Pump();
    EXPECT_EQ(messages_, std::vector<std::u16string>{c.message}) << what;
    EXPECT_EQ(page_->m_iLoopMode, loopMode) << what;
    EXPECT_EQ(page_->m_iLoopEndMode, loopEndMode) << what;
    EXPECT_EQ(shownOptions(), before) << what;
    EXPECT_EQ(Find(u"circle_edit")->IsEnabled(), loopMode == 0) << what;
    EXPECT_EQ(Macros()[0]->undecodable, c.damaged ? undecodable : Bytes{}) << what;
    EXPECT_EQ(Data(0), c.damaged ? Bytes{} : full) << what;
    EXPECT_FALSE(fs::exists(ModelFile())) << what;
  }
}

TEST_F(StepCommandsTest, AT530MacroFilledUnderContinueKeepsEveryStepWhenTheLoopOptionChanges) {
  // 485 bytes of steps under "continue": press B, 481 left clicks' presses, release B.
  Bytes data = {0x82, 0x05};
  data.insert(data.end(), 481, 0xA1);
  data.insert(data.end(), {0x02, 0x05, 0xFC, 0x00});
  ASSERT_EQ(data.size(), 487u);
  Open(DeviceModel::T530, {Item(u"Full", data)});
  SelectMacro(0);
  ASSERT_EQ(page_->m_iLoopMode, 3);
  ASSERT_EQ(Shown().size(), 483u);
  // A loop step does not fit beside them: the option goes back, with a message, and nothing is cut.
  Click(u"circle_setting");
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*620]"}));
  EXPECT_EQ(page_->m_iLoopMode, 3);
  EXPECT_TRUE(FindAs<uikit::COptionUI>(u"circle_continue")->IsSelected());
  EXPECT_FALSE(Find(u"circle_edit")->IsEnabled());
  EXPECT_EQ(Data(0), data);
  EXPECT_FALSE(fs::exists(ModelFile()));
  // An edit afterwards keeps the last step, the release of B.
  Expect([](DialogDriver& d) { d.Ok(); });
  SelectStep(1);
  Menu(u"Marco_Content_list", u"menu_Content_Delete");
  EXPECT_EQ(Shown().size(), 482u);
  EXPECT_EQ(Shown().back(), std::make_pair(0x02, 0x05));
  Bytes stored = Data(0);
  EXPECT_EQ(stored.size(), 486u);
  EXPECT_EQ(Bytes(stored.end() - 4, stored.end()), (Bytes{0x02, 0x05, 0xFC, 0x00}));
  // With a byte freed the loop step fits the 488-byte field.
  Click(u"circle_stop");
  EXPECT_EQ(page_->m_iLoopMode, 2);
  stored = Data(0);
  EXPECT_EQ(stored.size(), 488u);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 2), (Bytes{0xFD, 0x80}));
  EXPECT_EQ(Bytes(stored.end() - 4, stored.end()), (Bytes{0x02, 0x05, 0xFC, 0x00}));
  EXPECT_EQ(FileBytes(), Record(u"Full", stored));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(StepCommandsTest, AnEditNeverCutsALongR8XDriverMacro) {
  // A stored R8X_Driver macro of 609 bytes (its record holds 2016): a delay, then 300 key steps.
  macro::LoopSettings loop;
  std::vector<macro::MacroStep> steps = {{0xFE, 80}};
  steps.insert(steps.end(), 300, macro::MacroStep{0x82, 0x04});
  const macro::MacroModelTraits& driver = macro::MacroTraitsOf(DeviceModel::R8X_Driver);
  const std::optional<Bytes> data = macro::EncodeMacroSteps(driver, steps, loop, 2016);
  ASSERT_TRUE(data.has_value());
  ASSERT_EQ(data->size(), 609u);
  Open(DeviceModel::R8X_Driver, {Item(u"Long", *data)});
  SelectMacro(0);
  ASSERT_EQ(Shown().size(), 301u);
  Expect([](DialogDriver& d) {
    d.Set(u"result_value", u"2");
    d.Ok();
  });
  Edit(0);
  EXPECT_EQ(Shown()[0], std::make_pair(0xFE, 16));
  ASSERT_EQ(Data(0).size(), 609u);
  EXPECT_EQ(Data(0)[6], 2);  // the delay's byte, in units of 8 ms
  EXPECT_EQ(macro::DecodeMacroSteps(driver, Data(0)).steps.size(), 301u);
  EXPECT_EQ(FileBytes(), Record(u"Long", Data(0)));
  // A deletion shortens it by the step; growth stays held to 224 bytes.
  Expect([](DialogDriver& d) { d.Ok(); });
  SelectStep(300);
  Menu(u"Marco_Content_list", u"menu_Content_Delete");
  EXPECT_EQ(Data(0).size(), 607u);
  Insert(0);
  EXPECT_EQ(dialogModes_.size(), 2u);  // no dialog for the insertion
  EXPECT_EQ(Data(0).size(), 607u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(StepCommandsTest, OnlyThePageWhoseComboSentItInserts) {
  Open(DeviceModel::T402, {Item(u"Mine", {0x00})});
  SelectMacro(0);
  // Another model's insert combo in the same window, with an item chosen.
  auto* other = new uikit::CComboUI();
  other->SetName(u"macro_insert_combo_T530");
  auto* item = new uikit::CListLabelElementUI();
  item->SetText(u"click");
  other->Add(item);
  dynamic_cast<uikit::CContainerUI*>(Find(u"macro_edit_layout"))->Add(other);
  FindAs<uikit::CComboUI>(u"macro_insert_combo")->SelectItem(3, false);
  host_->Pump();
  other->SelectItem(0);
  host_->Pump();
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(fs::exists(ModelFile()));
  // Its own combo's relay inserts.
  window_->GetPaintManager().SendNotify(Find(u"macro_insert_combo"), u"inset_content_data", 0, 0, true);
  host_->Pump();
  EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(StepCommandsTest, DeletingAStepLeavesItsPartnerAndSelectsTheNextRow) {
  Open(DeviceModel::T402, {Item(u"Del", {0xFD, 0x01, 0x82, 0x04, 0xFE, 0x00, 0x64, 0x02, 0x04, 0xFC, 0x00})});
  SelectMacro(0);
  Expect([](DialogDriver& d) { d.Cancel(); });
  SelectStep(0);
  Menu(u"Marco_Content_list", u"menu_Content_Delete");
  EXPECT_EQ(Shown().size(), 3u);
  Expect([](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeConfirm);
    d.Ok();
  });
  Menu(u"Marco_Content_list", u"menu_Content_Delete");
  EXPECT_EQ(Shown(), (Rows{{0xFE, 100}, {0x02, 0x04}}));
  EXPECT_EQ(StepList()->GetCurSel(), 0);
  EXPECT_EQ(Data(0), (Bytes{0xFD, 0x01, 0xFE, 0x00, 0x64, 0x02, 0x04, 0xFC, 0x00}));
  SelectStep(1);
  Expect([](DialogDriver& d) { d.Ok(); });
  Menu(u"Marco_Content_list", u"menu_Content_Delete");
  EXPECT_EQ(Shown(), (Rows{{0xFE, 100}}));
  EXPECT_EQ(StepList()->GetCurSel(), 0);
  EXPECT_EQ(FileBytes(), Record(u"Del", {0xFD, 0x01, 0xFE, 0x00, 0x64, 0xFC, 0x00}));
}

// Select the count, Backspace, type 7: the macro repeats 7 times, never 17; nothing is stored while
// the field holds no count, and a field left empty or at 0 is 1, stored as such.
TEST_F(StepCommandsTest, ACountIsStoredOnlyOnceTheFieldHoldsOne) {
  const macro::MacroModelTraits& driver = macro::MacroTraitsOf(DeviceModel::R8X_Driver);
  const std::vector<macro::MacroStep> steps{{macro::kKeyPress, 0x04}, {macro::kKeyRelease, 0x04}};
  auto repeated = [&](int count) { return *macro::EncodeMacroSteps(driver, steps, {0, 1, count}); };
  // The loop step of a count n is FD n-1.
  auto loopStep = [](const Bytes& data) {
    const auto at = std::find(data.begin(), data.end(), 0xFD);
    return at + 1 < data.end() ? Bytes{at, at + 2} : Bytes{};
  };
  Open(DeviceModel::R8X_Driver, {Item(u"Rep", repeated(5))});
  SelectMacro(0);
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"5");
  TypeInto(u"circle_edit", u"");
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"");
  EXPECT_EQ(Data(0), repeated(5));
  EXPECT_FALSE(fs::exists(ModelFile()));
  TypeInto(u"circle_edit", u"7");
  EXPECT_EQ(loopStep(Data(0)), (Bytes{0xFD, 0x06}));
  EXPECT_EQ(Data(0), repeated(7));
  EXPECT_EQ(FileBytes(), Record(u"Rep", repeated(7)));
  TypeInto(u"circle_edit", u"0");
  EXPECT_EQ(Data(0), repeated(7));
  Leave(u"circle_edit");
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"1");
  EXPECT_EQ(loopStep(Data(0)), (Bytes{0xFD, 0x00}));
  EXPECT_EQ(FileBytes(), Record(u"Rep", repeated(1)));
  // Leaving a field that holds a count stores nothing more.
  fs::remove(ModelFile());
  Leave(u"circle_edit");
  EXPECT_FALSE(fs::exists(ModelFile()));
  EXPECT_TRUE(messages_.empty());
}

// A recording that starts while the user is in an emptied count field takes the focus from it: the
// field gets its 1, but the macro is not stored with the rows the recording has just cleared.
TEST_F(StepCommandsTest, ARecordingStartedFromAnEmptiedCountFieldStoresNothingBeforeItStops) {
  const Bytes data = {0xFD, 0x04, 0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  Open(DeviceModel::T402, {Item(u"Rec", data)});
  SelectMacro(0);
  window_->GetPaintManager().SetFocus(Find(u"circle_edit"));
  TypeInto(u"circle_edit", u"");
  StartRecording();
  EXPECT_EQ(Find(u"circle_edit")->GetText(), u"1");
  EXPECT_EQ(Data(0), data);
  EXPECT_FALSE(fs::exists(ModelFile()));
  Press('A');
  Release('A');
  StopRecording();
  EXPECT_EQ(Data(0)[1], 0x01);
}

// While no macro is selected (the rows shown are an earlier macro's), the step commands say so
// before any dialog opens, and nothing is stored.
TEST_F(StepCommandsTest, StepCommandsWithoutASelectedMacroSaySoBeforeAnyDialog) {
  const Bytes data = {0xFD, 0x01, 0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  Open(DeviceModel::T402, {Item(u"Shown", data)});
  SelectMacro(0);
  Names()->SelectItem(-1);
  host_->Pump();
  ASSERT_EQ(Shown().size(), 2u);
  SelectStep(0);
  Menu(u"Marco_Content_list", u"menu_Content_Edit");
  Menu(u"Marco_Content_list", u"menu_Content_Delete");
  Insert(2);
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*646]", u"[*646]", u"[*646]"}));
  EXPECT_TRUE(dialogModes_.empty());
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Data(0), data);
  EXPECT_FALSE(fs::exists(ModelFile()));
}

// A library page keeps showing the previous macro's rows while a file is selected in its tree: the
// step commands say that a macro is to be selected first, and open no dialog.
TEST_F(StepCommandsTest, ALibraryPageWithAFileSelectedSaysToSelectAMacro) {
  const Bytes data = {0xFD, 0x01, 0x82, 0x04, 0x02, 0x04, 0xFC, 0x00};
  MacroFolderStoreOf(DeviceModel::T530).Set({{u"Lib.hex", {Item(u"m", data)}}});
  PageAreaWindow<macro::MacroPage> window(u"LibraryHost", u"MacroPage",
                                          [] { return macrolib::CreateMacroFolderPage(DeviceModel::T530, nullptr); });
  ASSERT_NE(window.Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
  host_->Pump();
  const macro::MacroModelTraits& traits = macro::MacroTraitsOf(DeviceModel::T530);
  auto* tree = dynamic_cast<uikit::CTreeViewUI*>(
      window.GetPaintManager().FindControl(macro::ControlName(traits, u"Marco_Info_list")));
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->GetNodeAt(0), nullptr);
  host_->Click(tree->GetNodeAt(0)->GetFolderButton());  // opens the file
  host_->Pump();
  tree->SelectItem(1);  // the macro
  host_->Pump();
  ASSERT_EQ(window.page->Steps().size(), 2u);
  tree->SelectItem(0);  // its file
  host_->Pump();
  ASSERT_EQ(window.page->Steps().size(), 2u);
  window.page->StepList()->SelectItem(0, false);
  auto* steps = window.GetPaintManager().FindControl(macro::ControlName(traits, u"Marco_Content_list"));
  window.GetPaintManager().SendNotify(steps, u"menu_Content_Edit", 0, 0, true);
  window.GetPaintManager().SendNotify(steps, u"menu_Content_Delete", 0, 0, true);
  host_->Pump();
  EXPECT_EQ(messages_, (std::vector<std::u16string>{u"[*646]", u"[*646]"}));
  EXPECT_TRUE(dialogModes_.empty());
  EXPECT_EQ(MacroFolderStoreOf(DeviceModel::T530).Copy().at(u"Lib.hex")[0]->data, data);
  window.DestroyWindow();
  host_->Pump();
  MacroFolderStoreOf(DeviceModel::T530).Set({});
}

// A number no entry of the range starts with is held at once; an empty field or 0 may be an entry
// not finished yet and is put right only when the user leaves the field.
TEST_F(StepCommandsTest, TheFieldsKeepTheirRanges) {
  struct Case {
    DeviceModel model;
    const char16_t* field;
    const char16_t* typed;
    const char16_t* kept;  // while the user is in the field
    const char16_t* left;  // after the user left it
  };
  const Case cases[] = {
      {DeviceModel::R8X, u"delay_edit", u"300", u"255", u"255"},
      {DeviceModel::R8X, u"delay_edit", u"", u"", u"1"},
      {DeviceModel::R8X_Driver, u"delay_edit", u"0", u"0", u"1"},
      {DeviceModel::R8X_Driver, u"delay_edit", u"-3", u"-3", u"1"},
      {DeviceModel::T402, u"delay_edit", u"70000", u"65534", u"65534"},
      {DeviceModel::T402, u"delay_edit", u"", u"", u""},
      {DeviceModel::T417, u"delay_edit", u"0", u"0", u"0"},
      {DeviceModel::T530, u"delay_edit", u"-20", u"0", u"0"},
      {DeviceModel::T530, u"circle_edit", u"200", u"126", u"126"},
      {DeviceModel::T530, u"circle_edit", u"127", u"126", u"126"},
      {DeviceModel::T417, u"circle_edit", u"200", u"200", u"200"},
      {DeviceModel::T417, u"circle_edit", u"255", u"254", u"254"},
      {DeviceModel::R8X, u"circle_edit", u"0", u"0", u"1"},
      {DeviceModel::T402, u"circle_edit", u"", u"", u"1"},
  };
  for (const Case& c : cases) {
    CloseWindow();
    Open(c.model);
    TypeInto(c.field, c.typed);
    EXPECT_EQ(Find(c.field)->GetText(), c.kept) << A(Name(c.field)) << " " << A(c.typed);
    Leave(c.field);
    EXPECT_EQ(Find(c.field)->GetText(), c.left) << A(Name(c.field)) << " " << A(c.typed) << " left";
  }
}

TEST_F(StepCommandsTest, LoopOptionsOfEachFamily) {
  Open(DeviceModel::T530, {Item(u"A", {0xFD, 0x7F, 0xFC, 0x00}), Item(u"B", {0xA1, 0x21, 0xFC, 0x00})});
  SelectMacro(0);
  EXPECT_EQ(page_->m_iLoopMode, 1);
  EXPECT_TRUE(FindAs<uikit::COptionUI>(u"circle_stop_any_key")->IsSelected());
  EXPECT_FALSE(Find(u"circle_edit")->IsEnabled());
  SelectMacro(1);  // no loop step: continue
  EXPECT_EQ(page_->m_iLoopMode, 3);
  EXPECT_TRUE(FindAs<uikit::COptionUI>(u"circle_continue")->IsSelected());
  Click(u"circle_stop");
  EXPECT_EQ(page_->m_iLoopMode, 2);
  Click(u"circle_setting");
  EXPECT_EQ(page_->m_iLoopMode, 0);
  EXPECT_TRUE(Find(u"circle_edit")->IsEnabled());

  window_->DestroyWindow();
  delete window_;
  Open(DeviceModel::R8X, {Item(u"A", {0x01, 0x04, 0xFD, 0xFF, 0xFC, 0xA6})});
  EXPECT_EQ(page_->m_iLoopEndMode, 1);
  EXPECT_TRUE(FindAs<uikit::COptionUI>(u"circle_continue")->IsSelected());
  SelectMacro(0);
  EXPECT_EQ(page_->m_iLoopMode, 1);
  EXPECT_EQ(page_->m_iLoopEndMode, 0);
  EXPECT_TRUE(FindAs<uikit::COptionUI>(u"circle_stop")->IsSelected());
  EXPECT_TRUE(FindAs<uikit::COptionUI>(u"circle_all")->IsSelected());
  Click(u"circle_continue");
  EXPECT_EQ(page_->m_iLoopMode, 1);
  EXPECT_EQ(page_->m_iLoopEndMode, 1);
  Click(u"delay_setting");
  EXPECT_EQ(page_->DelayMode(), 1);
  EXPECT_TRUE(Find(u"delay_edit")->IsEnabled());
  Click(u"delay_no");
  EXPECT_EQ(page_->DelayMode(), 2);
  EXPECT_FALSE(Find(u"delay_edit")->IsEnabled());
}

}  // namespace
}  // namespace macrotest
