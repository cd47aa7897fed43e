/*
 * Finds controls by name through a window's paint manager to read, change or count them, and
 * builds macro tree rows. The report-rate functions share the store ReportRateIconImages:
 * TakeReportRateIconImages has to run while the icons still carry their own images, because
 * UpdateReportRateIcons paints from that copy and swaps the images on the controls.
 */
#include "app/ui/control_helpers.h"

#include "app/stores/shared_stores.h"
#include "uikit/button.h"
#include "uikit/container.h"

namespace {

// Null stands alike for a missing paint manager, a missing control and a control that is not a
// button. The number becomes a single character, so n must be one digit; the callers pass 1 to 4.
uikit::CButtonUI* ReportRateIcon(uikit::CPaintManagerUI* paintManager, int n, std::u16string_view suffix) {
  if (paintManager == nullptr) return nullptr;
  std::u16string name = u"result_report_icon_rate" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u"_";
  name += suffix;
  return dynamic_cast<uikit::CButtonUI*>(paintManager->FindControl(name));
}

}  // namespace

uikit::CTreeNodeUI* AddMacroTreeNode(uikit::CTreeNodeUI* parent, const std::u16string& text,
                                     const std::u16string& folderAttr, uikit::DWORD itemTextColor,
                                     uikit::DWORD hotTextColor, uikit::DWORD selectedTextColor) {
  if (parent == nullptr) return nullptr;
  auto* node = new uikit::CTreeNodeUI();
  node->SetItemTextColor(itemTextColor);
  node->SetItemHotTextColor(hotTextColor);
  node->SetSelItemTextColor(selectedTextColor);
  node->SetAttribute(u"folderattr", folderAttr);
  node->SetAttribute(u"itemattr", u"align=\"left\"");
  node->SetItemText(text);
  parent->AddChildNode(node);
  return node;
}

bool TakeReportRateIconImages(std::u16string_view suffix, uikit::CPaintManagerUI* paintManager) {
  std::array<uikit::CButtonUI*, 4> icons{};
  for (int n = 1; n <= 4; ++n) {
    icons[static_cast<size_t>(n - 1)] = ReportRateIcon(paintManager, n, suffix);
    // All four icons are found before the store is touched, so an incomplete set leaves the stored
    // images as they were.
    if (icons[static_cast<size_t>(n - 1)] == nullptr) return false;
  }
  auto images = ReportRateIconImages.Lock();
  ReportRateIconSet* set = images->ForSuffix(suffix);
  if (set == nullptr) return false;
  for (size_t i = 0; i < 4; ++i) {
    set->normal[i] = icons[i]->GetNormalImage();
    set->pushed[i] = icons[i]->GetPushedImage();
  }
  set->taken = true;
  return true;
}

void UpdateReportRateIcons(int newIndex, int oldIndex, std::u16string_view suffix,
                           uikit::CPaintManagerUI* paintManager) {
  // Copied inside the inner block so that the store is released before any control is touched.
  ReportRateIconSet set;
  {
    auto images = ReportRateIconImages.Lock();
    const ReportRateIconSet* own = images->ForSuffix(suffix);
    if (own == nullptr) return;
    set = *own;
  }
  // The old icon is restored before the new one is swapped: with both indexes 2, icon 2 still ends
  // up pressed.
  if (oldIndex >= 1 && oldIndex <= 4) {
    if (auto* icon = ReportRateIcon(paintManager, oldIndex, suffix)) {
      icon->SetNormalImage(set.normal[static_cast<size_t>(oldIndex - 1)]);
      icon->SetPushedImage(set.pushed[static_cast<size_t>(oldIndex - 1)]);
    }
  }
  if (newIndex >= 1 && newIndex <= 4) {
    if (auto* icon = ReportRateIcon(paintManager, newIndex, suffix)) {
      icon->SetNormalImage(set.pushed[static_cast<size_t>(newIndex - 1)]);
      icon->SetPushedImage(set.normal[static_cast<size_t>(newIndex - 1)]);
    }
  }
}

std::optional<int> KeyButtonCount(uikit::CPaintManagerUI* paintManager) {
  if (paintManager == nullptr) return std::nullopt;
  auto* container = dynamic_cast<uikit::CContainerUI*>(paintManager->FindControl(u"key_button_container"));
  // An empty result keeps a missing container apart from one without children, which gives 0.
  if (container == nullptr) return std::nullopt;
  return container->GetCount();
}
