#pragma once
// What the button and key dialogs share: controls named by a base name and the dialog's suffix
// ("ctrl_check" + "_T402"), the modifier boxes, the keyboard hook that captures keys while the
// key category is chosen, and the key text. The mouse dialogs (T-model and R8X family) also share
// their categories, the panels each category shows and the macro choice (a file list or a tree of
// macro files).

#include <array>
#include <string>
#include <string_view>

#include "app/stores/device_model.h"
#include "app/stores/macro_item.h"
#include "keyedit/key_capture.h"
#include "platform/inputhook.h"
#include "uikit/window.h"

namespace uikit {
class CControlUI;
}  // namespace uikit

namespace keyedit {

// The modifier boxes with the names their toggles put into the key text.
struct ModifierBox {
  std::u16string_view box;
  const char16_t* name;
};
inline constexpr std::array<ModifierBox, 4> kModifierBoxes = {
    {{u"ctrl_check", u"Ctrl"}, {u"alt_check", u"Alt"}, {u"shift_check", u"Shift"}, {u"win_check", u"Win"}}};

class KeyDialogWindow : public uikit::WindowImplBase {
 public:
  ~KeyDialogWindow() override;

  bool IsKeyHookInstalled() const { return hook_ != 0; }
  // The hook hands every key message to KeyHookProc until it is removed (or the dialog goes).
  void InstallKeyHook();
  void RemoveKeyHook();
  // Adds or removes a modifier prefix ("Ctrl") of the key text; `tickedBefore` is the box's state
  // before the click.
  void ToggleModifierText(const std::u16string& name, bool tickedBefore);

 protected:
  // `suffix` ("T402") is added to every control name with an underscore; empty: names as they stand.
  explicit KeyDialogWindow(std::u16string suffix) : suffix_(std::move(suffix)) {}

  uikit::CDuiString GetSkinFolder() override { return u"res\\Skin\\"; }

  std::u16string Name(std::u16string_view base) const;
  uikit::CControlUI* Find(std::u16string_view base) const;
  bool IsOptionSelected(std::u16string_view base) const;
  ModifierBoxes Boxes() const;
  // The installed hook (0 when none): the hook procedure hands the message on with it.
  platform::inputhook::HookHandle KeyHook() const { return hook_; }
  // Shows `text` as the key text ("result_key_value").
  void SetResultText(const std::u16string& text);

  virtual intptr_t KeyHookProc(int code, uint32_t message, const platform::inputhook::KeyboardHookData* data) = 0;

 private:
  std::u16string suffix_;
  platform::inputhook::HookHandle hook_ = 0;
};

// The category options of the mouse dialogs.
inline constexpr std::u16string_view kStandardOption = u"standard_mouse_keys_setting";
inline constexpr std::u16string_view kSpecialOption = u"special_keys_setting";
inline constexpr std::u16string_view kMultimediaOption = u"multimedia_setting";
inline constexpr std::u16string_view kWebOption = u"web_setting";
inline constexpr std::u16string_view kPcOption = u"pc_setting";
inline constexpr std::u16string_view kUserDefinedOption = u"user_defined_setting";
inline constexpr std::u16string_view kBaseMacroOption = u"base_macro_setting";
inline constexpr std::u16string_view kFireMacroOption = u"fire_macro_setting";

inline constexpr std::array<std::u16string_view, 8> kMouseOptions = {
    kUserDefinedOption, kBaseMacroOption, kStandardOption, kSpecialOption,
    kMultimediaOption,  kWebOption,       kPcOption,       kFireMacroOption};

// A category that chooses from a list, with its list.
struct CategoryList {
  std::u16string_view option;
  std::u16string_view list;
};
inline constexpr std::array<CategoryList, 6> kCategoryLists = {{
    {kStandardOption, u"result_standard_mouse_keys_value"},
    {kSpecialOption, u"result_special_keys_value"},
    {kMultimediaOption, u"result_multimedia_value"},
    {kWebOption, u"result_web_value"},
    {kPcOption, u"result_pc_value"},
    {kFireMacroOption, u"result_fire_macro_value"},
}};

// The selected row of a list, or null.
uikit::CControlUI* SelectedItem(uikit::CControlUI* control);
// A list item's number: its user data as a decimal number, low 32 bits.
uint32_t ItemNumber(const uikit::CControlUI* item);

class MouseKeyDialog : public KeyDialogWindow {
 protected:
  // `model`'s macros are offered; `folderStyle` says whether as the tree of macro files.
  MouseKeyDialog(std::u16string suffix, DeviceModel model, bool (*folderStyle)(DeviceModel))
      : KeyDialogWindow(std::move(suffix)), model_(model), folderStyle_(folderStyle) {}

  bool FolderStyle() const { return folderStyle_(model_); }
  // Takes the macro tree's text colours from the layout's sample node.
  void ReadMacroTreeColors();
  // Fills the macro control of the page's style: the tree with a node per macro file (named by
  // `fileShown`) and its macros, or the list of macros; a macro is named by `macroShown`.
  void FillMacroChoices(std::u16string (*fileShown)(const std::u16string& fileName),
                        std::u16string (*macroShown)(const MacroItem& macro));
  // The macro selected in the macro control; null when none (or a file node) is.
  MacroItemPtr ChosenMacro() const;
  // Shows the panels of category `option` (no category: none) and captures keys only while the key
  // category is chosen.
  void ShowCategoryPanels(std::u16string_view option);

 private:
  DeviceModel model_;
  bool (*folderStyle_)(DeviceModel);
  uint32_t treeItemColor_ = 0;
  uint32_t treeSelectedColor_ = 0;
  uint32_t treeHotColor_ = 0;
};

}  // namespace keyedit
