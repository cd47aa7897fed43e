// The images the build draws into the program folder's skin: each is a PNG file of the size the
// layouts were made for, stored compressed, and shows the skin's colours where they belong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui_test_support.h"
#include "uikit/image.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

struct DrawnImage {
  const char* name;  // under the program folder's res/Skin/
  int width;
  int height;
  // One place per image where it is opaque in a colour of the skin, and the colour (ARGB).
  int x;
  int y;
  uint32_t argb;
};

constexpr DrawnImage kDrawnImages[] = {
    {"menu_bk.png", 64, 40, 50, 20, 0xFF23262Bu},               // the menu's panel
    {"Images/logo.png", 40, 40, 5, 20, 0xFF2E3238u},            // the tile
    {"Images/progress_stripes.png", 24, 8, 6, 4, 0xFFE8A33Du},  // an accent stripe
    {"Images/swatch_on.png", 28, 24, 3, 12, 0xFFFFFFFFu},       // the white inner ring
};

TEST(SkinImages, EachIsACompressedPngOfItsSize) {
  for (const DrawnImage& drawn : kDrawnImages) {
    SCOPED_TRACE(drawn.name);
    const fs::path file = fs::path(HALBERD_TEST_BIN_DIR) / "res" / "Skin" / drawn.name;
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<unsigned char> signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    ASSERT_GE(bytes.size(), signature.size());
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin()));
    // Stored without compression, the pixels alone would take four bytes each.
    EXPECT_LT(bytes.size(), static_cast<size_t>(drawn.width) * drawn.height * 4);

    const auto image = uikit::ImageCache::Load(U16(file.string()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, drawn.width);
    EXPECT_EQ(image->height, drawn.height);
    ASSERT_LT(drawn.x, image->width);
    ASSERT_LT(drawn.y, image->height);
    EXPECT_EQ(image->pixels[static_cast<size_t>(drawn.y) * image->width + drawn.x], drawn.argb);
  }
}

}  // namespace
}  // namespace uitest
