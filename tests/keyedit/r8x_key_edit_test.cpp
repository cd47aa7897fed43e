// The R8X family's button dialog in scripted modal runs against the simulated mice and their
// stand-in libraries: the record each choice gives, key capture through the input hook chain, the
// left-button check, macros laid out in the library's macro buffers (checked in the library's call
// log and, after the page's write and commit, in the mouse's memory), and the device task the
// macro work runs in.

#include <gtest/gtest.h>

#include "app/keys/assignment_texts.h"
#include "app/macros/macro_file.h"
#include "app/stores/language_text.h"
#include "keyedit/r8x_fire_key_edit.h"
#include "pages/common/subpages.h"
#include "platform/inputcodes.h"
#include "platform/inputhook.h"
#include "r8x_fixture.h"

namespace r8xtest {
namespace {

using keyedit::KeyEdit_R8X;
using keyedit::KeyEdit_R8X_Driver;
using Driver = DialogDriver<KeyEdit_R8X>;
namespace in = platform::input;

std::vector<uint8_t> NameField(const std::u16string& name) { return EncodeMacroName(name, 32); }
std::vector<uint8_t> DataField(const MacroItem& macro, size_t size) {
  std::vector<uint8_t> field(size, 0);
  std::copy_n(macro.data.begin(), std::min(size, macro.data.size()), field.begin());
  return field;
}

class R8xKeyDialog : public R8xTest {
 protected:
  // Chooses item `item` of `list` in category `option` for (profile, button) and confirms.
  bool Choose(int profile, int button, const std::u16string& option, const std::u16string& list, int item) {
    return RunDialog<KeyEdit_R8X>(host_, profile, button, [&](Driver& d) {
      d.Click(option);
      if (item >= 0) d.Select(list, item);
      d.Click(u"btn_ok");
    });
  }
  bool ChooseFileMacro(int profile, int button, int index) {
    return Choose(profile, button, u"base_macro_setting", u"result_marco_file_value", index);
  }
  // The Device_Set_Marco_Buffer calls as (index, name field, data field).
  struct BufferWrite {
    int64_t index;
    std::vector<uint8_t> name;
    std::vector<uint8_t> data;
  };
  std::vector<BufferWrite> BufferWrites() const {
    std::vector<BufferWrite> writes;
    const std::string name =
        model_ == DeviceModel::R8X ? "Device_Set_Marco_Buffer_R8X" : "Device_Set_Marco_Buffer_R8X_Driver";
    for (const sim::Call& c : CallsNamed(name)) writes.push_back({c.args[0].value, c.args[1].bytes, c.args[2].bytes});
    return writes;
  }
  static std::vector<int64_t> Indexes(const std::vector<BufferWrite>& writes) {
    std::vector<int64_t> indexes;
    for (const BufferWrite& w : writes) indexes.push_back(w.index);
    return indexes;
  }
  static std::vector<int> BufferAddresses(DeviceModel model) {
    std::vector<int> a;
    for (const auto& e : (model == DeviceModel::R8X ? DeviceMacroBuffers_R8X : DeviceMacroBuffers_R8X_Driver).Copy()) {
      a.push_back(e.first);
    }
    return a;
  }
};

// Every item of every list, on both models: the record it gives shows the item's own text.
template <class Dialog>
void CheckEveryListItem(R8xKeyDialog& test, uikit::HeadlessHost& host, DeviceModel model) {
  struct List {
    const char16_t* option;
    const char16_t* list;
  };
  const List lists[] = {{u"standard_mouse_keys_setting", u"result_standard_mouse_keys_value"},
                        {u"special_keys_setting", u"result_special_keys_value"},
                        {u"multimedia_setting", u"result_multimedia_value"},
                        {u"web_setting", u"result_web_value"},
                        {u"pc_setting", u"result_pc_value"},
                        {u"fire_macro_setting", u"result_fire_macro_value"}};
  int checked = 0;
  for (const List& l : lists) {
    // The list's items as the layout has them.
    std::vector<std::u16string> texts;
    RunDialog<Dialog>(host, 0, 1, [&](DialogDriver<Dialog>& d) {
      auto* list = dynamic_cast<uikit::CListUI*>(d.Find(l.list));
      ASSERT_NE(list, nullptr);
      for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetItemAt(i)->GetText());
      d.Click(u"btn_cancel");
    });
    ASSERT_FALSE(texts.empty());
    for (size_t i = 0; i < texts.size(); ++i) {
      ASSERT_TRUE(RunDialog<Dialog>(host, 0, 1, [&](DialogDriver<Dialog>& d) {
        d.Click(l.option);
        d.Select(l.list, static_cast<int>(i));
        d.Click(u"btn_ok");
      }));
      const auto r = test.StoreKey(0, 1);
      const std::u16string text = model == DeviceModel::R8X ? GetMacroKeyText_R8X(r[0], r[1], r[2])
                                                            : GetMacroKeyText_R8X_Driver(r[0], r[1], r[2]);
      EXPECT_EQ(text, LanguageText(texts[i]))
          << platform::ToUtf8(l.list) << " item " << i << ": " << r[0] << "," << r[1] << "," << r[2];
      ++checked;
    }
  }
  EXPECT_EQ(checked, 5 + 9 + 7 + 7 + 3 + 7);
}

TEST_F(R8xKeyDialog, EveryItemOfEveryListGivesTheRecordThatShowsItsText) {
  PlugAndRead();
  CheckEveryListItem<KeyEdit_R8X>(*this, host_, DeviceModel::R8X);
  // Spot checks of the bytes: the right button, a consumer usage, a rapid-fire slot.
  ASSERT_TRUE(Choose(0, 1, u"standard_mouse_keys_setting", u"result_standard_mouse_keys_value", 1));
  EXPECT_EQ(StoreKey(0, 1), (std::array<int, 3>{1, 2, 0}));
  ASSERT_TRUE(Choose(0, 1, u"web_setting", u"result_web_value", 6));
  EXPECT_EQ(StoreKey(0, 1), (std::array<int, 3>{3, 0x02, 0x2A}));
  ASSERT_TRUE(Choose(0, 1, u"fire_macro_setting", u"result_fire_macro_value", 6));
  EXPECT_EQ(StoreKey(0, 1), (std::array<int, 3>{12, 8, 0}));
  EXPECT_TRUE(warnings_.empty());
  // Nothing but the store changed: the page writes the records.
  EXPECT_TRUE(CallNames().empty());
  WriteKeysAndCommit();
  EXPECT_EQ(MouseKey(0, 1), (std::array<int, 3>{12, 8, 0}));
}

TEST_F(R8xKeyDialog, TheDriverModelOffersTheSameFunctions) {
  PlugAndRead(DeviceModel::R8X_Driver);
  CheckEveryListItem<KeyEdit_R8X_Driver>(*this, host_, DeviceModel::R8X_Driver);
  EXPECT_TRUE(warnings_.empty());
  WriteKeysAndCommit();
  EXPECT_EQ(MouseKey(0, 1), (std::array<int, 3>{12, 8, 0}));
}

TEST_F(R8xKeyDialog, KeysAreCapturedThroughTheInputHookChain) {
  PlugAndRead();
  EXPECT_TRUE(RunDialog<KeyEdit_R8X>(host_, 0, 2, [&](Driver& d) {
    EXPECT_EQ(platform::inputhook::KeyboardHookCount(), 0);
    d.Click(u"user_defined_setting");
    EXPECT_TRUE(d.Visible(u"result_key_value"));
    EXPECT_TRUE(d.Visible(u"check_layout"));
    EXPECT_FALSE(d.Visible(u"result_special_keys_value"));
    EXPECT_EQ(platform::inputhook::KeyboardHookCount(), 1);
    // Keys are passed on: the hook swallows nothing.
    EXPECT_FALSE(platform::inputhook::FeedKey(in::WM_KEYDOWN, 'A'));
    EXPECT_EQ(d.Text(u"result_key_value"), u"A");
    platform::inputhook::FeedKey(in::WM_KEYDOWN, in::VK_LSHIFT);  // a modifier alone is no key
    platform::inputhook::FeedKey(in::WM_KEYUP, 'C');
    EXPECT_EQ(d.Text(u"result_key_value"), u"A");
    d.Click(u"ctrl_check");
    EXPECT_EQ(d.Text(u"result_key_value"), u"Ctrl+A");
    d.Click(u"alt_check");
    EXPECT_EQ(d.Text(u"result_key_value"), u"Alt+Ctrl+A");
    d.Click(u"ctrl_check");
    EXPECT_EQ(d.Text(u"result_key_value"), u"Alt+A");
    platform::inputhook::FeedKey(in::WM_SYSKEYDOWN, 'B');
    EXPECT_EQ(d.Text(u"result_key_value"), u"Alt+B");
    d.Click(u"btn_ok");
  }));
  EXPECT_EQ(StoreKey(0, 2), (std::array<int, 3>{2, 4, 0x05}));
  EXPECT_EQ(platform::inputhook::KeyboardHookCount(), 0);

  // All four boxes: the prefixes in the order Win, Shift, Alt, Ctrl; the record has every bit.
  EXPECT_TRUE(RunDialog<KeyEdit_R8X>(host_, 1, 2, [&](Driver& d) {
    d.Click(u"user_defined_setting");
    for (const char16_t* box : {u"ctrl_check", u"alt_check", u"shift_check", u"win_check"}) d.Click(box);
    platform::inputhook::FeedKey(in::WM_KEYDOWN, 'A');
    EXPECT_EQ(d.Text(u"result_key_value"), u"Win+Shift+Alt+Ctrl+A");
    d.Click(u"btn_ok");
  }));
  EXPECT_EQ(StoreKey(1, 2), (std::array<int, 3>{2, 15, 0x04}));

  // No key and Ctrl: the bare modifier; another category takes the hook away.
  EXPECT_TRUE(RunDialog<KeyEdit_R8X>(host_, 0, 3, [&](Driver& d) {
    d.Click(u"user_defined_setting");
    d.Click(u"ctrl_check");
    EXPECT_EQ(d.Text(u"result_key_value"), u"Ctrl");
    d.Click(u"web_setting");
    EXPECT_EQ(platform::inputhook::KeyboardHookCount(), 0);
    platform::inputhook::FeedKey(in::WM_KEYDOWN, 'Z');
    EXPECT_EQ(d.Text(u"result_key_value"), u"Ctrl");
    d.Click(u"user_defined_setting");
    d.Click(u"btn_ok");
  }));
  EXPECT_EQ(StoreKey(0, 3), (std::array<int, 3>{2, 1, 0}));
}

TEST_F(R8xKeyDialog, TheOnlyLeftButtonOfTheProfileKeepsItsFunction) {
  PlugAndRead();
  EXPECT_FALSE(Choose(0, 0, u"special_keys_setting", u"result_special_keys_value", 1));
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*183"});
  EXPECT_EQ(StoreKey(0, 0), (std::array<int, 3>{1, 1, 0}));
  // The first standard item, the left button itself, is always allowed.
  EXPECT_TRUE(Choose(0, 0, u"standard_mouse_keys_setting", u"result_standard_mouse_keys_value", 0));
  // With a second left button in the profile the first may take anything.
  ASSERT_TRUE(Choose(0, 4, u"standard_mouse_keys_setting", u"result_standard_mouse_keys_value", 0));
  EXPECT_TRUE(Choose(0, 0, u"special_keys_setting", u"result_special_keys_value", 1));
  EXPECT_EQ(StoreKey(0, 0), (std::array<int, 3>{5, 0, 0}));
  // The other profile's left button does not count.
  EXPECT_FALSE(Choose(1, 0, u"special_keys_setting", u"result_special_keys_value", 1));
  EXPECT_EQ(warnings_.size(), 2u);
}

TEST_F(R8xKeyDialog, MacrosAreLaidOutOneAfterTheOtherAndMovedMacrosTakeTheirButtonsAlong) {
  PlugAndRead();
  const MacroItemPtr a = R8xMacro(u"Alpha", 50), b = R8xMacro(u"Bravo", 80), c = R8xMacro(u"Charlie", 20, 1),
                     d = R8xMacro(u"Delta", 30);
  MacroFileList_R8X.Set({a, b, c, d});

  ASSERT_TRUE(ChooseFileMacro(0, 5, 0));
  ASSERT_TRUE(ChooseFileMacro(0, 6, 1));
  sim::ClearCalls();
  ASSERT_TRUE(ChooseFileMacro(0, 7, 2));
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{6, 0x01, 0x21}));   // 289
  EXPECT_EQ(StoreKey(0, 6), (std::array<int, 3>{6, 0x01, 0x73}));   // 371
  EXPECT_EQ(StoreKey(0, 7), (std::array<int, 3>{14, 0x01, 0xE3}));  // 483, loop-end flag 1
  // Every buffer is written again, in address order, name and data as the library takes them.
  auto writes = BufferWrites();
  EXPECT_EQ(Indexes(writes), (std::vector<int64_t>{289, 371, 483}));
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].name, NameField(u"Alpha"));
  EXPECT_EQ(writes[0].data, DataField(*a, 224));
  EXPECT_EQ(writes[2].name, NameField(u"Charlie"));
  EXPECT_EQ(writes[2].data, DataField(*c, 224));
  // No device call but the buffer writes: the records go with the page's write.
  for (const std::string& name : CallNames()) EXPECT_EQ(name, "Device_Set_Marco_Buffer_R8X");

  WriteKeysAndCommit();
  EXPECT_EQ(MouseBytes(256, 32), NameField(u"Alpha"));
  EXPECT_EQ(MouseBytes(288, 50), a->data);
  EXPECT_EQ(MouseBytes(338, 32), NameField(u"Bravo"));
  EXPECT_EQ(MouseBytes(370, 80), b->data);
  EXPECT_EQ(MouseBytes(450, 32), NameField(u"Charlie"));
  EXPECT_EQ(MouseBytes(482, 20), c->data);
  EXPECT_EQ(MouseKey(0, 7), (std::array<int, 3>{14, 0x01, 0xE3}));

  // Button 6 takes the middle button: Bravo is used by no other button and is released; Charlie
  // moves up into its place at 371, and button 7 follows it.
  sim::ClearCalls();
  ASSERT_TRUE(Choose(0, 6, u"standard_mouse_keys_setting", u"result_standard_mouse_keys_value", 2));
  EXPECT_EQ(StoreKey(0, 6), (std::array<int, 3>{1, 4, 0}));
  EXPECT_EQ(BufferAddresses(DeviceModel::R8X), (std::vector<int>{289, 371}));
  EXPECT_EQ(Indexes(BufferWrites()), (std::vector<int64_t>{289, 371}));
  EXPECT_EQ(StoreKey(0, 7), (std::array<int, 3>{14, 0x01, 0x73}));

  // Delta for button 8 goes behind them.
  sim::ClearCalls();
  ASSERT_TRUE(ChooseFileMacro(0, 8, 3));
  EXPECT_EQ(BufferAddresses(DeviceModel::R8X), (std::vector<int>{289, 371, 423}));
  EXPECT_EQ(StoreKey(0, 7), (std::array<int, 3>{14, 0x01, 0x73}));
  EXPECT_EQ(StoreKey(0, 8), (std::array<int, 3>{6, 0x01, 0xA7}));
  EXPECT_EQ(Indexes(BufferWrites()), (std::vector<int64_t>{289, 371, 423}));
  WriteKeysAndCommit();
  EXPECT_EQ(MouseBytes(338, 32), NameField(u"Charlie"));
  EXPECT_EQ(MouseBytes(370, 20), c->data);
  EXPECT_EQ(MouseBytes(390, 32), NameField(u"Delta"));
  EXPECT_EQ(MouseBytes(422, 30), d->data);
  EXPECT_EQ(MouseKey(0, 7), (std::array<int, 3>{14, 0x01, 0x73}));
  EXPECT_EQ(MouseKey(0, 8), (std::array<int, 3>{6, 0x01, 0xA7}));
  EXPECT_TRUE(warnings_.empty());

  // The button's text after a fresh read of the mouse is the macro's name again: reading the key
  // records loads the macros they run.
  DeviceMacroBuffers_R8X.Set({});
  ASSERT_TRUE(Dll().ReadProfileKeys_R8X(0, 9));
  EXPECT_EQ(GetMacroKeyText_R8X(14, 0x01, 0x73), u"Charlie");
}

// Alpha (50 bytes at 289) is edited to 120 bytes after it was given to a button (the macro pages
// change the object the buffers hold); releasing another button's macro then lays the macros out
// again, so that Alpha does not overrun Bravo, and every button still names its own macro.
TEST_F(R8xKeyDialog, AMacroEditedAfterItWasGivenDoesNotOverrunItsNeighbourWhenAnotherIsReleased) {
  PlugAndRead();
  const MacroItemPtr a = R8xMacro(u"Alpha", 50), b = R8xMacro(u"Bravo", 80), c = R8xMacro(u"Charlie", 20);
  MacroFileList_R8X.Set({a, b, c});
  ASSERT_TRUE(ChooseFileMacro(0, 5, 0));
  ASSERT_TRUE(ChooseFileMacro(0, 6, 1));
  ASSERT_TRUE(ChooseFileMacro(0, 7, 2));
  ASSERT_EQ(StoreKey(0, 5), (std::array<int, 3>{6, 0x01, 0x21}));  // 289
  ASSERT_EQ(StoreKey(0, 6), (std::array<int, 3>{6, 0x01, 0x73}));  // 371
  {
    // The edit, as the macro page makes it: the same object, new bytes.
    const MacroItemPtr longer = R8xMacro(u"Alpha", 120);
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::R8X));
    a->data = longer->data;
  }

  sim::ClearCalls();
  ASSERT_TRUE(Choose(0, 7, u"standard_mouse_keys_setting", u"result_standard_mouse_keys_value", 2));
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{6, 0x01, 0x21}));
  EXPECT_EQ(StoreKey(0, 6), (std::array<int, 3>{6, 0x01, 0xB9}));  // 441 = 256 + 120 + 32 + 33
  EXPECT_EQ(Indexes(BufferWrites()), (std::vector<int64_t>{289, 441}));
  WriteKeysAndCommit();
  // The mouse's macro memory decodes to the macros the buttons name: at each button's address the
  // macro's data, its name field in the 32 bytes before.
  for (const auto& [button, macro] : {std::pair{5, a}, std::pair{6, b}}) {
    SCOPED_TRACE(button);
    const std::array<int, 3> key = MouseKey(0, button);
    const size_t address = static_cast<size_t>(key[1] << 8 | key[2]);
    EXPECT_EQ(MouseBytes(address - 33, 32), NameField(macro->name));
    EXPECT_EQ(MouseBytes(address - 1, macro->data.size()), macro->data);
  }
  EXPECT_EQ(MouseKey(0, 6), (std::array<int, 3>{6, 0x01, 0xB9}));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(R8xKeyDialog, AMacroThatDoesNotFitChangesNothing) {
  PlugAndRead();
  // Four macros of 224 bytes fill the macro memory to its last byte (256 + 4 x 256 = 1280).
  MacroList macros;
  for (int i = 0; i < 5; ++i) macros.push_back(R8xMacro(u"Big" + std::u16string(1, u'0' + i), 224));
  MacroFileList_R8X.Set(macros);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(ChooseFileMacro(0, 1 + i, i));
  EXPECT_EQ(StoreKey(0, 4), (std::array<int, 3>{6, 0x04, 0x21}));  // 1057 = 256 + 3 x 256 + 33
  EXPECT_TRUE(warnings_.empty());

  sim::ClearCalls();
  EXPECT_FALSE(ChooseFileMacro(0, 5, 4));
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*080"});
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{9, 0, 0}));
  EXPECT_EQ(BufferAddresses(DeviceModel::R8X), (std::vector<int>{289, 545, 801, 1057}));
  EXPECT_TRUE(BufferWrites().empty());
}

TEST_F(R8xKeyDialog, MacrosOfTheOtherProfileAreReadBeforeTheLayoutAndFollowIt) {
  PlugAndRead();
  // On the mouse: X at 289 for button 5 of profile 0, Y at 371 for button 3 of profile 1.
  const MacroItemPtr x = R8xMacro(u"X", 50), y = R8xMacro(u"Y", 80), z = R8xMacro(u"Z", 20);
  DeviceMacroBuffers_R8X.Set({{289, x}, {371, y}});
  ASSERT_TRUE(Dll().WriteMacroBuffer_R8X(289));
  ASSERT_TRUE(Dll().WriteMacroBuffer_R8X(371));
  SetStoreKey(0, 5, {6, 1, 0x21});
  SetStoreKey(1, 3, {6, 1, 0x73});
  WriteKeysAndCommit();
  // Read again: reading the key records loads the macros they run. Then the buffer store loses Y
  // (as after a read of profile 0 alone), so the dialog has to read it before laying out.
  DeviceMacroBuffers_R8X.Set({});
  ASSERT_TRUE(Dll().ReadProfileKeys_R8X(0, 9));
  ASSERT_TRUE(Dll().ReadProfileKeys_R8X(1, 9));
  EXPECT_EQ(GetMacroKeyText_R8X(6, 1, 0x21), u"X");
  EXPECT_EQ(BufferAddresses(DeviceModel::R8X), (std::vector<int>{289, 371}));
  DeviceMacroBuffers_R8X.Lock()->erase(371);
  MacroFileList_R8X.Set({z});

  // Z for button 5: X goes; Y, read first, moves to 289 and profile 1's button follows it.
  sim::ClearCalls();
  ASSERT_TRUE(ChooseFileMacro(0, 5, 0));
  ASSERT_EQ(CallsNamed("Device_Get_Marco_Buffer_R8X").size(), 1u);
  EXPECT_EQ(CallsNamed("Device_Get_Marco_Buffer_R8X")[0].args[0].value, 371);
  EXPECT_EQ(StoreKey(1, 3), (std::array<int, 3>{6, 0x01, 0x21}));
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{6, 0x01, 0x91}));  // 401 = 256 + 80 + 32 + 33
  WriteKeysAndCommit();
  EXPECT_EQ(MouseBytes(256, 32), NameField(u"Y"));
  EXPECT_EQ(MouseBytes(288, 80), y->data);
  EXPECT_EQ(MouseBytes(368, 32), NameField(u"Z"));
  EXPECT_EQ(MouseBytes(400, 20), z->data);
  EXPECT_EQ(MouseKey(1, 3), (std::array<int, 3>{6, 0x01, 0x21}));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(R8xKeyDialog, AMacroThatCannotBeReadStopsTheAssignment) {
  PlugAndRead();
  MacroFileList_R8X.Set({R8xMacro(u"New", 20)});
  // Button 4 of profile 1 holds an address where the mouse has no macro.
  SetStoreKey(1, 4, {6, 0x03, 0x00});
  sim::ClearCalls();
  EXPECT_FALSE(ChooseFileMacro(0, 2, 0));
  EXPECT_EQ(warnings_, std::vector<std::u16string>{u"*581"});
  EXPECT_EQ(StoreKey(0, 2), (std::array<int, 3>{1, 4, 0}));
  EXPECT_EQ(StoreKey(1, 4), (std::array<int, 3>{6, 0x03, 0x00}));
  EXPECT_TRUE(BufferWrites().empty());
  EXPECT_TRUE(DeviceMacroBuffers_R8X.Copy().empty());
  // A function that moves no macro needs no read.
  EXPECT_TRUE(Choose(0, 2, u"web_setting", u"result_web_value", 0));
}

TEST_F(R8xKeyDialog, TheOldMacroIsReleasedOnlyWhenTheRecordChanges) {
  PlugAndRead();
  const MacroItemPtr x = R8xMacro(u"X", 40);
  MacroFileList_R8X.Set({x});
  ASSERT_TRUE(ChooseFileMacro(0, 5, 0));
  sim::ClearCalls();
  // The macro category with no macro chosen, a list category with no item chosen: nothing changes.
  EXPECT_TRUE(ChooseFileMacro(0, 5, -1));
  EXPECT_TRUE(Choose(0, 5, u"special_keys_setting", u"result_special_keys_value", -1));
  // The same macro again keeps its buffer.
  EXPECT_TRUE(ChooseFileMacro(0, 5, 0));
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{6, 0x01, 0x21}));
  EXPECT_EQ(DeviceMacroBuffers_R8X.Copy().at(289), x);
  EXPECT_EQ(Indexes(BufferWrites()), (std::vector<int64_t>{289}));  // from the last run only
  // Another function: now it goes.
  EXPECT_TRUE(Choose(0, 5, u"special_keys_setting", u"result_special_keys_value", 2));
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{7, 0, 0}));
  EXPECT_TRUE(DeviceMacroBuffers_R8X.Copy().empty());
}

TEST_F(R8xKeyDialog, FolderStyleMacrosComeFromTheTree) {
  PlugAndRead();
  const MacroItemPtr p = R8xMacro(u"P", 10), q = R8xMacro(u"Q", 12), r = R8xMacro(u"R", 14);
  MacroFolderStore_R8X.Set({{u"Aim.hex", {p, q}}, {u"a.hex.hex", {r}}});
  MacroFileList_R8X.Set({R8xMacro(u"FileStyle", 10)});
  MacroFolderPageFlag_R8X = 1;
  EXPECT_TRUE(RunDialog<KeyEdit_R8X>(host_, 0, 6, [&](Driver& d) {
    d.Click(u"base_macro_setting");
    EXPECT_TRUE(d.Visible(u"result_marco_folder_value"));
    EXPECT_FALSE(d.Visible(u"result_marco_file_value"));
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(d.Find(u"result_marco_folder_value"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetCount(), 5);
    EXPECT_EQ(tree->GetNodeAt(0)->GetItemText(), u"Aim");
    EXPECT_EQ(tree->GetNodeAt(3)->GetItemText(), u"a");
    EXPECT_FALSE(tree->GetNodeAt(0)->IsExpanded());
    tree->SetItemExpand(true, tree->GetNodeAt(0));
    tree->SelectItem(2);
    d.Click(u"btn_ok");
  }));
  EXPECT_EQ(StoreKey(0, 6), (std::array<int, 3>{6, 0x01, 0x21}));
  EXPECT_EQ(DeviceMacroBuffers_R8X.Copy().at(289), q);

  // A file node chooses nothing, and says nothing.
  EXPECT_TRUE(RunDialog<KeyEdit_R8X>(host_, 0, 7, [&](Driver& d) {
    d.Click(u"base_macro_setting");
    auto* tree = dynamic_cast<uikit::CTreeViewUI*>(d.Find(u"result_marco_folder_value"));
    tree->SelectItem(3);
    d.Click(u"btn_ok");
  }));
  EXPECT_EQ(StoreKey(0, 7), (std::array<int, 3>{12, 1, 0}));
  EXPECT_TRUE(warnings_.empty());
}

// The tree shows a file's name with every ".hex" removed, so names can show alike or lose a part;
// the macro chosen is still the one under the file node, of that very file.
TEST_F(R8xKeyDialog, AFolderMacroIsFoundInItsOwnFileWhateverItsNameShows) {
  PlugAndRead();
  MacroFolderPageFlag_R8X = 1;
  const MacroItemPtr a = R8xMacro(u"A", 10), doubled = R8xMacro(u"Doubled", 12), team = R8xMacro(u"Team", 14),
                     lone = R8xMacro(u"Lone", 16);
  struct Case {
    const char* what;
    MacroFolderStore files;
    std::vector<std::u16string> shown;  // the file nodes' texts, in the tree's order
    int row;                            // the macro's row with every file expanded
    MacroItemPtr expected;
  };
  const Case cases[] = {
      {"a file \"a.hex.hex\" beside \"a.hex\"", {{u"a.hex", {a}}, {u"a.hex.hex", {doubled}}}, {u"a", u"a"}, 3, doubled},
      {"\"a.hex\" beside \"a.hex.hex\"", {{u"a.hex", {a}}, {u"a.hex.hex", {doubled}}}, {u"a", u"a"}, 1, a},
      {"a file \"a.hex.hex\" alone", {{u"a.hex.hex", {doubled}}}, {u"a"}, 1, doubled},
      {"a \".hex\" inside the name", {{u"Team.hexagon.hex", {team}}}, {u"Teamagon"}, 1, team},
      {"\".HEX\" in capitals", {{u"Lone.HEX", {lone}}}, {u"Lone.HEX"}, 1, lone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MacroFolderStore_R8X.Set(c.files);
    std::vector<std::u16string> shown;
    EXPECT_TRUE(RunDialog<KeyEdit_R8X>(host_, 0, 6, [&](Driver& d) {
      d.Click(u"base_macro_setting");
      auto* tree = dynamic_cast<uikit::CTreeViewUI*>(d.Find(u"result_marco_folder_value"));
      ASSERT_NE(tree, nullptr);
      for (int i = 0; i < tree->GetCount(); ++i) {
        uikit::CTreeNodeUI* node = tree->GetNodeAt(i);
        if (node->GetParentNode() == nullptr) {
          shown.push_back(node->GetItemText());
          tree->SetItemExpand(true, node);
        }
      }
      tree->SelectItem(c.row);
      d.Click(u"btn_ok");
    }));
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(warnings_.empty());
    const auto buffers = DeviceMacroBuffers_R8X.Copy();
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers.begin()->second->name, c.expected->name);
    EXPECT_EQ(buffers.begin()->second, c.expected);
  }
}

TEST_F(R8xKeyDialog, TheDriverModelPlacesItsLargeMacros) {
  PlugAndRead(DeviceModel::R8X_Driver);
  const MacroItemPtr one = DriverMacro(u"One", 100), two = DriverMacro(u"Two", 600, 1);
  MacroFileList_R8X_Driver.Set({one, two});
  using DriverDialog = DialogDriver<KeyEdit_R8X_Driver>;
  auto choose = [&](int profile, int button, int index) {
    return RunDialog<KeyEdit_R8X_Driver>(host_, profile, button, [&](DriverDialog& d) {
      EXPECT_EQ(d.Get().GetWindowClassName(), std::u16string(u"KeyEdit_R8X_Driver"));
      d.Click(u"base_macro_setting");
      d.Select(u"result_marco_file_value", index);
      d.Click(u"btn_ok");
    });
  };
  ASSERT_TRUE(choose(0, 5, 0));
  ASSERT_TRUE(choose(1, 6, 1));
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{6, 0x01, 0x20}));   // 288
  EXPECT_EQ(StoreKey(1, 6), (std::array<int, 3>{14, 0x09, 0x20}));  // 256 + 2016 + 32 + 32 = 2336
  const auto writes = BufferWrites();
  EXPECT_EQ(Indexes(writes), (std::vector<int64_t>{288, 288, 2336}));
  EXPECT_EQ(writes.back().data, two->data);
  WriteKeysAndCommit();
  EXPECT_EQ(MouseBytes(256, 32), NameField(u"One"));
  EXPECT_EQ(MouseBytes(288, 100), std::vector<uint8_t>(one->data.begin(), one->data.begin() + 100));
  EXPECT_EQ(MouseBytes(2304, 32), NameField(u"Two"));
  EXPECT_EQ(MouseBytes(2336, 600), std::vector<uint8_t>(two->data.begin(), two->data.begin() + 600));
  EXPECT_EQ(MouseKey(1, 6), (std::array<int, 3>{14, 0x09, 0x20}));
  EXPECT_TRUE(CallNames().size() > 0);
  for (const sim::Call& c : sim::Calls("CorvaneTek_R8x")) ADD_FAILURE() << "R8X library called: " << c.Text();
}

TEST_F(R8xKeyDialog, MacroWorkRunsAsADeviceTaskWhileTheDialogWaits) {
  PlugAndRead();
  const MacroItemPtr a = R8xMacro(u"A", 30);
  MacroFileList_R8X.Set({a});
  HeldTasks tasks;
  EXPECT_TRUE(RunDialog<KeyEdit_R8X>(host_, 0, 5, [&](Driver& d) {
    d.Click(u"base_macro_setting");
    d.Select(u"result_marco_file_value", 0);
    d.Click(u"btn_ok");
    // Nothing reached the library on the UI thread; the dialog waits, its buttons away.
    EXPECT_TRUE(d.Get().IsWorking());
    EXPECT_EQ(tasks.Waiting(), 1u);
    EXPECT_TRUE(CallNames().empty());
    EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{9, 0, 0}));
    EXPECT_TRUE(d.Visible(u"working_label"));
    EXPECT_FALSE(d.Visible(u"btn_ok"));
    EXPECT_FALSE(d.Find(u"btn_colse")->IsEnabled());
    d.Click(u"btn_colse");  // ignored while the task runs
    host_.Pump();
    EXPECT_TRUE(uikit::IsWindow(d.Get().GetHWND()));
    ASSERT_TRUE(tasks.RunNext());
    host_.Pump();
  }));
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{6, 0x01, 0x21}));
  EXPECT_EQ(CallNames(), std::vector<std::string>{"Device_Set_Marco_Buffer_R8X"});
}

TEST_F(R8xKeyDialog, ATaskThatEndsAfterTheDialogWentTouchesNothingOfIt) {
  PlugAndRead();
  MacroFileList_R8X.Set({R8xMacro(u"A", 30)});
  HeldTasks tasks;
  // The window goes while its task still waits (the program closes): the dialog reports nothing.
  EXPECT_FALSE(RunDialog<KeyEdit_R8X>(host_, 0, 5, [&](Driver& d) {
    d.Click(u"base_macro_setting");
    d.Select(u"result_marco_file_value", 0);
    d.Click(u"btn_ok");
  }));
  ASSERT_TRUE(tasks.RunNext());
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(R8xKeyDialog, TheDialogFindsItsButtonAgainAfterARead) {
  PlugAndRead();
  EXPECT_TRUE(RunDialog<KeyEdit_R8X>(host_, 0, 5, [&](Driver& d) {
    d.Click(u"special_keys_setting");
    d.Select(u"result_special_keys_value", 1);
    // The mouse is read again while the dialog is open: the lists are new.
    ASSERT_TRUE(Dll().ReadProfileKeys_R8X(0, 9));
    d.Click(u"btn_ok");
  }));
  EXPECT_EQ(StoreKey(0, 5), (std::array<int, 3>{5, 0, 0}));
  // A read that lost the button: nothing is stored.
  EXPECT_FALSE(RunDialog<KeyEdit_R8X>(host_, 0, 5, [&](Driver& d) {
    DeviceSettings_R8X.Lock()->ProfileKeys0.resize(3);
    d.Click(u"btn_ok");
  }));
}

TEST_F(R8xKeyDialog, ThePagesReachTheDialogAndThePanelByTheirRegistrations) {
  PlugAndRead();
  uikit::CPaintManagerUI owner;
  host_.SetModalHandler([&](uikit::CWindowWnd& window) {
    auto& dialog = dynamic_cast<KeyEdit_R8X&>(window);
    EXPECT_EQ(KeyEdit_R8X::s_pInstance, &dialog);
    EXPECT_EQ(dialog.At().profile, 1);
    EXPECT_EQ(dialog.At().button, 4);
    Driver d(host_, dialog, u"R8X");
    EXPECT_EQ(d.Text(u"current_value"), LanguageText(u"*078"));
    d.Click(u"special_keys_setting");
    d.Select(u"result_special_keys_value", 8);
    d.Click(u"btn_ok");
  });
  EXPECT_TRUE(pages::RunR8XKeyDialog(DeviceModel::R8X, owner, 1, 4));
  host_.SetModalHandler(nullptr);
  EXPECT_EQ(StoreKey(1, 4), (std::array<int, 3>{16, 0, 0}));
  EXPECT_EQ(KeyEdit_R8X::s_pInstance, nullptr);

  uikit::CControlUI* panel = pages::CreateSubPage(u"FireMacroSettingPage_R8X", nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(dynamic_cast<pages::IFireKeyPanel*>(panel), nullptr);
  EXPECT_EQ(keyedit::FireKeyEdit_R8X::s_pInstance, panel);
  delete panel;
}

}  // namespace
}  // namespace r8xtest
