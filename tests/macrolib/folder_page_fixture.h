#pragma once
// A folder page of one model in a window of its own, headless and in virtual time, with the
// program's skin, a macro data folder of the test's own, clean stores and language texts shown as
// "[id]". The value dialogs, message boxes and file choosers the page opens are answered by
// scripts queued before the command runs. The window keeps the write requests sent to it.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "../macro/macro_page_fixture.h"
#include "app/stores/shared_stores.h"
#include "macrolib/model_pages.h"
#include "uikit/headless.h"
#include "uikit/treeview.h"
#include "uikit/uikit.h"

namespace foldertest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using macrotest::A;
using macrotest::DialogDriver;

inline MacroItemPtr Item(const std::u16string& name, Bytes data) { return MakeMacroItem(name, std::move(data)); }

// The window the pages live in: the page area of the main window, with its fonts. It holds the
// folder pages of the given models side by side (most tests: one).
class FolderHost : public uikit::WindowImplBase {
 public:
  explicit FolderHost(std::vector<DeviceModel> models) : models_(std::move(models)) {}
  uikit::LPCTSTR GetWindowClassName() const override { return u"FolderPageHost"; }
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override {
    std::u16string pages;
    for (size_t i = 0; i < models_.size(); ++i) pages += u"<FolderPage/>";
    return u"<Window size=\"1099,646\">"
           u"<Font id=\"0\" name=\"DejaVu Sans\" size=\"13\" default=\"true\"/>"
           u"<Font id=\"1\" name=\"DejaVu Sans\" size=\"15\" bold=\"true\"/>"
           u"<VerticalLayout bkcolor=\"#FF1B1F27\" inset=\"16,12,16,12\">" +
           pages + u"</VerticalLayout></Window>";
  }
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override {
    if (className != u"FolderPage" || pages.size() >= models_.size()) return nullptr;
    pages.push_back(macrolib::CreateMacroFolderPage(models_[pages.size()], nullptr));
    return pages.back();
  }
  void Notify(uikit::TNotifyUI& msg) override {
    if (msg.pSender == nullptr && msg.sType.rfind(u"WRITE_", 0) == 0) {
      writes.push_back({msg.sType, static_cast<int>(msg.lParam)});
    }
  }

  std::vector<macrolib::MacroFolderPage*> pages;
  // The write requests: notification name and write kind.
  std::vector<std::pair<std::u16string, int>> writes;

 private:
  std::vector<DeviceModel> models_;
};

class FolderPageTest : public macrotest::ScriptedDialogTest {
 protected:
  void TearDown() override;

  // Opens the page of `model` over the given library (store key -> macros).
  void Open(DeviceModel model, MacroFolderStore library = {});
  // Opens pages of several models in one window; the first is the one the helpers act on.
  void OpenSeveral(std::vector<DeviceModel> models);
  void Close();

  const macro::MacroModelTraits& Traits() const { return macro::MacroTraitsOf(model_); }
  std::u16string Name(std::u16string_view base) const { return macro::ControlName(Traits(), base); }
  uikit::CControlUI* Find(std::u16string_view base) { return window_->GetPaintManager().FindControl(Name(base)); }
  template <class T>
  T* FindAs(std::u16string_view base) {
    return dynamic_cast<T*>(Find(base));
  }
  uikit::CTreeViewUI* Tree() { return FindAs<uikit::CTreeViewUI>(u"Marco_Info_list"); }
  macro::MarcoListUI* StepList() { return FindAs<macro::MarcoListUI>(u"Marco_Content_list"); }

  // The name dialog answered with `name` and OK (or cancelled).
  void NameDialog(const std::u16string& name, int mode);
  void CancelDialog(int mode);
  void Confirm(bool ok);

  // A notification as the user's action raises it, delivered at once.
  void Send(std::u16string_view base, const std::u16string& type);
  void Click(std::u16string_view base) { Send(base, u"click"); }
  // A menu item chosen in the popup menu of a list: queued, with the list as sender.
  void Menu(const std::u16string& item, std::u16string_view list = u"Marco_Info_list");
  // Selects a row of the tree as a click does (with "itemselect").
  void SelectRow(int row);
  // Clicks the expander of the node at `row` through the window's mouse handling.
  void ClickExpander(int row);

  // The tree as rows: "text" for a file node, "  text" for a macro node, "(hidden)" appended to a
  // row the tree does not show.
  std::vector<std::string> Rows();
  std::vector<std::u16string> FileKeys();

  MacroFolderStore Library() { return MacroFolderStoreOf(model_).Copy(); }
  fs::path ModelFolder() const;
  fs::path FileOf(const std::u16string& key) const { return ModelFolder() / A(key); }
  Bytes FileBytes(const std::u16string& key) const { return apptest::ReadFile(FileOf(key)); }
  // The record of `name` and `data` as the model's macro files keep it.
  Bytes Record(const std::u16string& name, const Bytes& data) const;
  Bytes Records(std::initializer_list<std::pair<std::u16string, Bytes>> macros) const;
  // The file chooser answers `path` (empty: cancelled).
  void ChooseFile(const fs::path& path) { fileAnswer_ = path.empty() ? u"" : apptest::U16(path); }

  FolderHost* window_ = nullptr;
  macrolib::MacroFolderPage* page_ = nullptr;
  DeviceModel model_ = DeviceModel::T402;
};

}  // namespace foldertest
