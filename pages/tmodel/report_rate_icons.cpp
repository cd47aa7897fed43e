/*
 * Marks the chosen report rate by swapping its icon's two images, working from a saved set and not
 * from what the icons show now. TakeReportRateIconImages has to run first, while the icons still
 * carry their layout images; run after a swap, it would save the swapped pair as the original.
 */
#include "pages/tmodel/report_rate_icons.h"

#include "app/stores/shared_stores.h"
#include "pages/common/control_name.h"
#include "uikit/button.h"

namespace pages {

namespace {

uikit::CButtonUI* Icon(std::u16string_view suffix, uikit::CPaintManagerUI& pm, int n) {
  // Null when the control is missing or is not a button; callers then skip it.
  return dynamic_cast<uikit::CButtonUI*>(pm.FindControl(ControlName(u"result_report_icon_rate%d_%s", n, suffix)));
}

}  // namespace

void TakeReportRateIconImages(std::u16string_view suffix, uikit::CPaintManagerUI& pm) {
  auto images = ReportRateIconImages.Lock();
  ReportRateIconSet* set = images->ForSuffix(suffix);
  if (set == nullptr) return;
  for (int n = 1; n <= 4; ++n) {
    if (uikit::CButtonUI* icon = Icon(suffix, pm, n)) {
      set->normal[static_cast<size_t>(n - 1)] = icon->GetNormalImage();
      set->pushed[static_cast<size_t>(n - 1)] = icon->GetPushedImage();
    }
  }
  set->taken = true;
}

void UpdateReportRateIcons(int newIndex, int oldIndex, std::u16string_view suffix, uikit::CPaintManagerUI& pm) {
  ReportRateIconSet set;
  {
    auto images = ReportRateIconImages.Lock();
    ReportRateIconSet* found = images->ForSuffix(suffix);
    if (found == nullptr) return;
    // Copied so that the lock is released before the controls change.
    set = *found;
  }
  // Restoring comes before swapping: with equal indices the icon still ends up pressed.
  if (oldIndex >= 1 && oldIndex <= 4) {
    if (uikit::CButtonUI* icon = Icon(suffix, pm, oldIndex)) {
      icon->SetNormalImage(set.normal[static_cast<size_t>(oldIndex - 1)]);
      icon->SetPushedImage(set.pushed[static_cast<size_t>(oldIndex - 1)]);
    }
  }
  if (newIndex >= 1 && newIndex <= 4) {
    if (uikit::CButtonUI* icon = Icon(suffix, pm, newIndex)) {
      icon->SetNormalImage(set.pushed[static_cast<size_t>(newIndex - 1)]);
      icon->SetPushedImage(set.normal[static_cast<size_t>(newIndex - 1)]);
    }
  }
}

}  // namespace pages
