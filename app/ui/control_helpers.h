#pragma once
// Small helpers the macro pages and the T-model pages use on their controls: a row of a macro
// tree, the report-rate icons, and the keyboard's key count for its default key maps.

#include <optional>
#include <string>
#include <string_view>

#include "uikit/paintmanager.h"
#include "uikit/treeview.h"

// Creates a tree node with the three text colours (item, hot, selected), the attribute
// "folderattr" set to `folderAttr`, the item attribute left-aligned and the text `text`, and adds
// it as the last child of `parent`. Returns the node (null without a parent).
uikit::CTreeNodeUI* AddMacroTreeNode(uikit::CTreeNodeUI* parent, const std::u16string& text,
                                     const std::u16string& folderAttr, uikit::DWORD itemTextColor,
                                     uikit::DWORD hotTextColor, uikit::DWORD selectedTextColor);

// Takes the normal and pushed images of the icons "result_report_icon_rate1_<suffix>" to
// "..._rate4_<suffix>" into the model's entry of ReportRateIconImages, when all four exist.
// True when they were taken.
bool TakeReportRateIconImages(std::u16string_view suffix, uikit::CPaintManagerUI* paintManager);

// Shows the chosen report rate pressed: icon `oldIndex` (1 to 4) gets back its own images, icon
// `newIndex` gets its pushed image as normal image and its normal image as pushed image. Other
// index values change nothing; an icon that does not exist is skipped.
void UpdateReportRateIcons(int newIndex, int oldIndex, std::u16string_view suffix,
                           uikit::CPaintManagerUI* paintManager);

// The number of keys of the keyboard page (the children of "key_button_container"), or nothing
// when the control does not exist; DataFileManager takes its key count from here once it has the
// main window's paint manager.
std::optional<int> KeyButtonCount(uikit::CPaintManagerUI* paintManager);
