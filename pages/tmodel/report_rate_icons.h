#pragma once
// The four report-rate icons of a T-model page ("result_report_icon_rate1_T402" to "..rate4_T402").
// The chosen rate's icon shows pressed: its pushed image becomes its normal image and the other way
// round. The images the icons had when the page was set up are kept in ReportRateIconImages.

#include <string_view>

#include "uikit/paintmanager.h"

namespace pages {

// Keeps the normal and pushed images of the model's four icons as the layout gives them.
void TakeReportRateIconImages(std::u16string_view suffix, uikit::CPaintManagerUI& pm);

// Icon `oldIndex` (1 to 4) gets its own images back; icon `newIndex` (1 to 4) gets them swapped.
// Other indices, and icons that do not exist, change nothing.
void UpdateReportRateIcons(int newIndex, int oldIndex, std::u16string_view suffix, uikit::CPaintManagerUI& pm);

}  // namespace pages
