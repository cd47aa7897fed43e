/*
 * Drives a macro folder page as a user would and reads back what it shows and what it left on
 * disk. Opening a page sets the model, whose traits then decide control names, the data folder and
 * the record layout. Dialog answers are queued before the action that raises the dialog. Actions
 * end by pumping the host, so a test looks at the page only after pending messages have run.
 */
#include "folder_page_fixture.h"

#include "app/macros/macro_file_writer.h"

namespace foldertest {

// Close pumps the host, so it has to run before the base fixture is torn down.
void FolderPageTest::TearDown() {
  Close();
  ScriptedDialogTest::TearDown();
}

void FolderPageTest::Close() {
  if (window_ == nullptr) return;
  window_->DestroyWindow();
  delete window_;
  window_ = nullptr;
  page_ = nullptr;
  host_->Pump();
}

// The old page is closed first, so it never sees its library replaced; the second Close in
// OpenSeveral then finds no window and returns.
void FolderPageTest::Open(DeviceModel model, MacroFolderStore library) {
  Close();
  MacroFolderStoreOf(model).Set(std::move(library));
  OpenSeveral({model});
}

void FolderPageTest::OpenSeveral(std::vector<DeviceModel> models) {
  Close();
  // The list must not be empty, because front() is taken unchecked.
  model_ = models.front();
  window_ = new FolderHost(models);
  ASSERT_NE(window_->Create(nullptr, u"host", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, 1099, 646), nullptr);
  ASSERT_EQ(window_->pages.size(), models.size());
  page_ = window_->pages.front();
  host_->Pump();
}

void FolderPageTest::NameDialog(const std::u16string& name, int mode) {
  // The lambda runs later, when the dialog opens, so it captures by value.
  Expect([name, mode](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), mode);
    d.Set(u"result_value", name);
    d.Ok();
  });
}

void FolderPageTest::CancelDialog(int mode) {
  Expect([mode](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), mode);
    d.Cancel();
  });
}

void FolderPageTest::Confirm(bool ok) {
  Expect([ok](DialogDriver& d) {
    EXPECT_EQ(d.Dialog().Mode(), macro::kModeConfirm);
    EXPECT_TRUE(d.Visible(u"waring_messgae"));
    ok ? d.Ok() : d.Cancel();
  });
}

void FolderPageTest::Send(std::u16string_view base, const std::u16string& type) {
  uikit::CControlUI* control = Find(base);
  ASSERT_NE(control, nullptr) << A(Name(base));
  window_->GetPaintManager().SendNotify(control, type);
  host_->Pump();
}

void FolderPageTest::Menu(const std::u16string& item, std::u16string_view list) {
  uikit::CControlUI* control = Find(list);
  ASSERT_NE(control, nullptr);
  // The final true queues the notification, so the command runs in the pump below.
  window_->GetPaintManager().SendNotify(control, item, 0, 0, true);
  host_->Pump();
}

void FolderPageTest::SelectRow(int row) {
  Tree()->SelectItem(row);
  host_->Pump();
}

void FolderPageTest::ClickExpander(int row) {
  uikit::CTreeNodeUI* node = Tree()->GetNodeAt(row);
  ASSERT_NE(node, nullptr);
  host_->Pump();
  host_->Click(node->GetFolderButton());
  host_->Pump();
}

std::vector<std::string> FolderPageTest::Rows() {
  std::vector<std::string> rows;
  uikit::CTreeViewUI* tree = Tree();
  for (int i = 0; i < tree->GetCount(); ++i) {
    uikit::CTreeNodeUI* node = tree->GetNodeAt(i);
    std::string row = (node->GetTreeLevel() == 0 ? "" : "  ") + A(node->GetItemText());
    // Rows of a collapsed file still count, so row numbers stay the same whether it is open or
    // closed.
    if (!node->IsOwnVisible()) row += " (hidden)";
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::u16string> FolderPageTest::FileKeys() {
  std::vector<std::u16string> keys;
  uikit::CTreeViewUI* tree = Tree();
  for (int i = 0; i < tree->GetCount(); ++i) {
    uikit::CTreeNodeUI* node = tree->GetNodeAt(i);
    if (node->GetTreeLevel() == 0) keys.push_back(macrolib::MacroFolderPage::KeyOfFileNode(node));
  }
  return keys;
}

fs::path FolderPageTest::ModelFolder() const {
  // The folder as the program has saved it: the page's saves are written in the background.
  macro_file_writer::Flush();
  const std::u16string_view folder = Traits().macroFolder;
  return dataRoot_ / std::string(folder.begin(), folder.end());
}

Bytes FolderPageTest::Record(const std::u16string& name, const Bytes& data) const {
  Bytes record(Traits().nameBytes + Traits().dataBytes, 0);
  // Names are stored high byte first: "m" becomes 00 6D. A name too long for the field is cut at a
  // whole character, and the rest stays zero.
  for (size_t i = 0; i < name.size() && 2 * i + 1 < Traits().nameBytes; ++i) {
    record[2 * i] = static_cast<uint8_t>(name[i] >> 8);
    record[2 * i + 1] = static_cast<uint8_t>(name[i]);
  }
  // The copy is not bounded here, so data must fit in dataBytes.
  std::copy(data.begin(), data.end(), record.begin() + static_cast<std::ptrdiff_t>(Traits().nameBytes));
  return record;
}

Bytes FolderPageTest::Records(std::initializer_list<std::pair<std::u16string, Bytes>> macros) const {
  Bytes bytes;
  for (const auto& [name, data] : macros) {
    const Bytes record = Record(name, data);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

}  // namespace foldertest
