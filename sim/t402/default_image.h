#pragma once
// Factory contents of the simulated T402 mouse's configuration memory, for both memory layouts,
// and the three factory profile images shipped beside the program.

#include <array>
#include <cstdint>
#include <string>

namespace sim::t402 {

inline constexpr int kMemorySize = 2048;
using Memory = std::array<uint8_t, kMemorySize>;

// The new layout (identification byte 0x60) and the old one (0x50).
enum class Layout { New, Old };

// A valid image: right checksums, the product line's ids, six CPI stages with colours, the usual
// mouse buttons in every key table, lighting, rapid-fire scripts and an empty macro area.
Memory DefaultImage(Layout layout);

// Factory profile n (1 to 3) of a layout: that layout's default with profile n's lighting and
// stage colours. A mouse gets the image of its own layout: the other layout's image breaks it.
Memory FactoryProfileImage(int n, Layout layout = Layout::New);
// The file name of factory profile n in the program folder: "VTRQT402BData_Cfg1.bin", ... for the
// new layout, "VTRQT402BData_OldLayout_Cfg1.bin", ... for the old.
std::string FactoryProfileFileName(int n, Layout layout = Layout::New);

}  // namespace sim::t402
