// The folder page's tree: files in code-unit order with every ".hex" gone from their text, their
// macros under them, the keys the nodes keep, the selection that shows a macro, and the rebuilds
// that expanding a file starts.

#include <gtest/gtest.h>

#include "folder_page_fixture.h"

namespace foldertest {
namespace {

using Rows_ = std::vector<std::string>;

class FolderTreeTest : public FolderPageTest {};

TEST_F(FolderTreeTest, FilesInCodeUnitOrderEachWithItsMacrosCollapsed) {
  Open(DeviceModel::T402, {{u"alpha.hex", {Item(u"A1", {0x00})}},
                           {u"Zeta.hex", {Item(u"Z1", {0x00}), Item(u"Z2", {0x00})}},
                           {u"a.hexb.hex", {Item(u"AB", {0x00})}},
                           {u"Macros.HEX", {}},
                           {u"Empty.hex", {}}});
  // Upper case before lower case; ".hex" goes wherever it stands, ".HEX" stays.
  EXPECT_EQ(Rows(), (Rows_{"Empty", "Macros.HEX", "Zeta", "  Z1 (hidden)", "  Z2 (hidden)", "ab", "  AB (hidden)",
                           "alpha", "  A1 (hidden)"}));
  EXPECT_EQ(FileKeys(),
            (std::vector<std::u16string>{u"Empty.hex", u"Macros.HEX", u"Zeta.hex", u"a.hexb.hex", u"alpha.hex"}));
  EXPECT_EQ(Tree()->GetCurSel(), -1);
  EXPECT_EQ(StepList()->GetCount(), 0);
  EXPECT_FALSE(page_->TreeUpdateGuard());
  // A file without macros has nothing to expand.
  EXPECT_FALSE(Tree()->GetNodeAt(0)->IsHasChild());
  // Texts are shown as they are, never as language texts.
  Open(DeviceModel::R8X, {{u"*906.hex", {Item(u"*909", {})}}});
  EXPECT_EQ(Rows(), (Rows_{"*906", "  *909 (hidden)"}));
  Open(DeviceModel::R8X);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(FolderTreeTest, NodeTextsAndAttributesFollowTheModel) {
  for (DeviceModel model : macro::kMacroModels) {
    SCOPED_TRACE(static_cast<int>(model));
    Open(model, {{u"F.hex", {Item(u"M", {})}}});
    uikit::CTreeNodeUI* file = Tree()->GetNodeAt(0);
    uikit::CTreeNodeUI* macroNode = Tree()->GetNodeAt(1);
    ASSERT_NE(macroNode, nullptr);
    // The sample node's colours, each in its role.
    EXPECT_EQ(file->GetItemTextColor(), 0xFFD0D6E0u);
    EXPECT_EQ(macroNode->GetItemHotTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(macroNode->GetSelItemTextColor(), 0xFFFFFFFFu);
    // File expanders take clicks; a macro's only keeps the names in line.
    EXPECT_TRUE(file->GetFolderButton()->IsOwnVisible());
    EXPECT_TRUE(file->GetFolderButton()->IsMouseEnabled());
    EXPECT_FALSE(macroNode->GetFolderButton()->IsMouseEnabled());
    EXPECT_EQ(macroNode->GetParentNode(), file);
  }
}

TEST_F(FolderTreeTest, SelectingAMacroShowsItsStepsAFileKeepsThem) {
  // The second macro under "Work" is index 1 of Work.hex.
  Open(DeviceModel::T402,
       {{u"Aim.hex", {Item(u"P", {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00})}},
        {u"Work.hex", {Item(u"W0", {0x82, 0x05, 0xFC, 0x00}), Item(u"W1", {0x82, 0x06, 0x02, 0x06, 0xFC, 0x00})}}});
  ClickExpander(2);
  EXPECT_EQ(Rows(), (Rows_{"Aim", "  P (hidden)", "Work", "  W0", "  W1"}));
  SelectRow(4);
  ASSERT_EQ(StepList()->GetCount(), 2);
  EXPECT_EQ(StepList()->GetRoot()->children[0]->stepValue, 0x06);
  std::optional<macro::MacroRef> ref = page_->SelectedMacro();
  ASSERT_TRUE(ref.has_value());
  EXPECT_EQ(ref->fileKey, u"Work.hex");
  EXPECT_EQ(ref->index, 1);
  // A file node: the step list keeps what it shows, and there is no selected macro.
  SelectRow(2);
  EXPECT_EQ(StepList()->GetCount(), 2);
  EXPECT_FALSE(page_->SelectedMacro().has_value());
  ASSERT_TRUE(page_->Selection().has_value());
  EXPECT_EQ(page_->Selection()->fileKey, u"Work.hex");
}

TEST_F(FolderTreeTest, AFileNodeKeepsItsKeyWhatEverItsText) {
  // "a.hexb.hex" shows as "ab": its macros are still found, edited and saved under their key.
  Open(DeviceModel::T402, {{u"a.hexb.hex", {Item(u"M", {0x82, 0x04, 0xFC, 0x00})}}, {u"ab.hex", {}}});
  ClickExpander(0);
  SelectRow(1);
  std::optional<macro::MacroRef> ref = page_->SelectedMacro();
  ASSERT_TRUE(ref.has_value());
  EXPECT_EQ(ref->fileKey, u"a.hexb.hex");
  // A step deleted: the macro's own file is rewritten, and no other key appears.
  StepList()->SelectItem(0, false);
  Confirm(true);
  Menu(u"menu_Content_Delete", u"Marco_Content_list");
  EXPECT_EQ(FileBytes(u"a.hexb.hex"), Record(u"M", {0xFD, 0x01, 0xFC, 0x00}));
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(fs::exists(FileOf(u"ab.hex")));
  EXPECT_EQ(Library().size(), 2u);
}

TEST_F(FolderTreeTest, TheFirstExpandRebuildsWithThatFileOnlyLaterOnesArePlain) {
  Open(DeviceModel::R8X, {{u"A.hex", {Item(u"a1", {})}}, {u"B.hex", {Item(u"b1", {})}}, {u"C.hex", {}}});
  // The store changed behind the tree: the first expand shows the store as it is now.
  MacroFolderStore_R8X.Lock()->at(u"A.hex").push_back(Item(u"a2", {}));
  ClickExpander(2);
  EXPECT_TRUE(page_->TreeUpdateGuard());
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1 (hidden)", "  a2 (hidden)", "B", "  b1", "C"}));
  EXPECT_EQ(Tree()->GetCurSel(), -1);
  // Another file now opens as in any tree, and the first stays open.
  ClickExpander(0);
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1", "  a2", "B", "  b1", "C"}));
  // Closing one leaves it closed.
  ClickExpander(3);
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1", "  a2", "B", "  b1 (hidden)", "C"}));
  // "Update_Macro_Name" while the guard is set changes nothing.
  MacroFolderStore_R8X.Lock()->at(u"C.hex").push_back(Item(u"c1", {}));
  window_->GetPaintManager().SendNotify(Tree(), u"Update_Macro_Name", 5, 0);
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1", "  a2", "B", "  b1 (hidden)", "C"}));
}

TEST_F(FolderTreeTest, RebuildKeepingAFileIgnoresMacroRowsAndMissingRows) {
  Open(DeviceModel::T417, {{u"A.hex", {Item(u"a1", {0x00})}}, {u"B.hex", {Item(u"b1", {0x00})}}});
  // A macro row keeps the tree as it is.
  page_->RebuildMacroTreeKeepingFile(1);
  EXPECT_FALSE(page_->TreeUpdateGuard());
  // A row that does not exist keeps no file: all collapsed.
  page_->RebuildMacroTreeKeepingFile(17);
  EXPECT_TRUE(page_->TreeUpdateGuard());
  EXPECT_EQ(Rows(), (Rows_{"A", "  a1 (hidden)", "B", "  b1 (hidden)"}));
  // An import's plain rebuild clears the guard: the next expand rebuilds again.
  page_->RebuildMacroTree();
  EXPECT_FALSE(page_->TreeUpdateGuard());
}

TEST_F(FolderTreeTest, AnExpandInOnePagesTreeRebuildsThatTreeOnly) {
  MacroFolderStore_T402.Set({{u"A.hex", {Item(u"a", {0x00})}}});
  MacroFolderStore_T417.Set({{u"A.hex", {Item(u"a", {0x00})}}});
  OpenSeveral({DeviceModel::T402, DeviceModel::T417});
  ClickExpander(0);
  EXPECT_TRUE(window_->pages[0]->TreeUpdateGuard());
  EXPECT_FALSE(window_->pages[1]->TreeUpdateGuard());
  auto* other = dynamic_cast<uikit::CTreeViewUI*>(window_->GetPaintManager().FindControl(u"Marco_Info_list_T417"));
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->GetNodeAt(1)->IsOwnVisible());
}

TEST_F(FolderTreeTest, ModelNamedClassesAndTheirInstances) {
  Open(DeviceModel::R8X);
  EXPECT_EQ(macrolib::MarcoManagerFolder_R8X::s_pInstance, page_);
  Open(DeviceModel::R8X_Driver);
  EXPECT_EQ(macrolib::MarcoManagerFolder_R8X_Driver::s_pInstance, page_);
  Open(DeviceModel::T402);
  EXPECT_EQ(macrolib::MarcoMangerFolder_T402::s_pInstance, page_);
  Open(DeviceModel::T417);
  EXPECT_EQ(macrolib::MarcoManagerFolder_T417::s_pInstance, page_);
  Open(DeviceModel::T530);
  EXPECT_EQ(macrolib::MarcoMangerFolder_T530::s_pInstance, page_);
  Close();
  EXPECT_EQ(macrolib::MarcoMangerFolder_T530::s_pInstance, nullptr);
}

}  // namespace
}  // namespace foldertest
