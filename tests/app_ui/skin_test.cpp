// The skin of the main window and the shared windows: the controls the program looks up, the ids
// in the hidden labels, the language choices, the texts the layouts use, and the drawn images.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <regex>
#include <set>

#include "app/ui/language.h"
#include "productline/device_ids.h"
#include "ui_test_support.h"
#include "uikit/image.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Layouts and language files come from the source tree. The image tests at the end read
// HALBERD_TEST_BIN_DIR instead, because the PNG files are drawn by the build.
const fs::path kSkin = fs::path(HALBERD_TEST_SOURCE_DIR) / "skin";

// Every element with a "name" attribute, by name.
std::map<std::string, pugi::xml_node> Named(const pugi::xml_document& doc) {
  // The nodes are light handles into doc, so the map is usable only while the document passed in
  // is still alive.
  std::map<std::string, pugi::xml_node> named;
  for (const pugi::xpath_node& found : doc.select_nodes("//*[@name]")) {
    // emplace keeps the entry already stored, so a name used twice in a layout is not reported
    // here.
    named.emplace(found.node().attribute("name").value(), found.node());
  }
  return named;
}

// A failed load is recorded with EXPECT, since ASSERT needs a function returning void. The caller
// then goes on with whatever was parsed, and a later named.at() may throw std::out_of_range.
pugi::xml_document LoadLayout(const std::string& file) {
  pugi::xml_document doc;
  const pugi::xml_parse_result result = doc.load_file((kSkin / "XML" / file).c_str());
  EXPECT_TRUE(result) << file << ": " << result.description();
  return doc;
}

TEST(Skin, MainWindowLayoutHoldsWhatTheMainWindowUses) {
  const pugi::xml_document doc = LoadLayout("main_frame.xml");
  EXPECT_STREQ(doc.document_element().attribute("size").value(), "1310,749");
  const auto named = Named(doc);
  for (const char* name : {"closebtn", "minbtn", "language_option", "language_combo", "device_combo", "tab_switch"}) {
    EXPECT_TRUE(named.count(name)) << name;
  }
  // The hidden id labels, in decimal.
  const std::pair<const char*, int> labels[] = {
      {"vid_T402", productline::kMakerVendorId}, {"pid_T402", productline::kT402ProductId},
      {"vid_T417", productline::kMakerVendorId}, {"pid_T417", productline::kT417ProductId},
      {"vid_T530", productline::kMakerVendorId}, {"pid_T530", productline::kT530ProductId}};
  // The label text is compared as a string with the decimal form of the id: for an id of 16 the
  // layout has to hold "16", and "0x10" would fail.
  for (const auto& [name, id] : labels) {
    // at() throws for an unknown name, so a missing label has to end the test here with its name
    // in the message.
    ASSERT_TRUE(named.count(name)) << name;
    EXPECT_EQ(std::string(named.at(name).attribute("text").value()), std::to_string(id)) << name;
    EXPECT_STREQ(named.at(name).attribute("visible").value(), "false") << name;
  }
  // One slot of the tab layout per combo item, in the model order.
  std::vector<std::string> items;
  // Children are taken in document order, and one without userdata adds an empty string, so a
  // stray child makes the comparison fail.
  for (pugi::xml_node item : named.at("device_combo").children()) items.push_back(item.attribute("userdata").value());
  EXPECT_THAT(items, ElementsAre("K27", "R8X", "R8X_Driver", "T402", "T417", "T530"));
  std::vector<std::string> slots;
  for (pugi::xml_node slot : named.at("tab_switch").children()) slots.push_back(slot.attribute("userdata").value());
  // Comparing whole lists checks order as well as content: slot n must carry the same model name
  // as combo item n.
  EXPECT_EQ(slots, items);
}

TEST(Skin, EveryLanguageIsOfferedOnceByOptionAndByComboWithEnglishFirst) {
  const pugi::xml_document doc = LoadLayout("main_frame.xml");
  const auto named = Named(doc);
  std::vector<std::pair<std::string, std::string>> options;
  int index = 0;
  for (pugi::xml_node option : named.at("language_option").children()) {
    // Counting starts at 1, so the first child must be language_1, the second language_2, with no
    // gaps. Other tests click the options by these names.
    ++index;
    EXPECT_EQ(std::string(option.attribute("name").value()), "language_" + std::to_string(index));
    EXPECT_STREQ(option.attribute("group").value(), "language");
    options.push_back({option.attribute("userdata").value(), option.attribute("text").value()});
  }
  std::vector<std::pair<std::string, std::string>> expected;
  for (const LanguageEntry& language : kLanguages) expected.push_back({Utf8(language.file), Utf8(language.display)});
  // The layout may list the languages in another order than kLanguages, but a missing, extra or
  // doubled pair of file and display name fails.
  EXPECT_THAT(options, ::testing::UnorderedElementsAreArray(expected));
  // front() on an empty vector is undefined, so this has to stop the test first.
  ASSERT_FALSE(options.empty());
  EXPECT_EQ(options.front().first, "English.xml");

  std::vector<std::pair<std::string, std::string>> comboItems;
  for (pugi::xml_node item : named.at("language_combo").children()) {
    comboItems.push_back({item.attribute("userdata").value(), item.attribute("text").value()});
  }
  // Unlike the check against kLanguages, this one is ordered: both choosers must show the same
  // languages in the same sequence.
  EXPECT_EQ(comboItems, options);
  for (const auto& [file, display] : options) EXPECT_TRUE(fs::is_regular_file(kSkin / "Languages" / file)) << file;
}

TEST(Skin, SharedWindowLayoutsHoldTheirControls) {
  const std::pair<const char*, std::vector<const char*>> layouts[] = {
      {"MessageBox.xml", {"label_display", "btn_ok", "btn_cancel", "btn_colse", "label_caption"}},
      {"ProgressBox.xml", {}},
  };
  // ProgressBox.xml has an empty name list, so the loop only checks that it loads; its size is
  // checked after the loop.
  for (const auto& [file, names] : layouts) {
    const pugi::xml_document doc = LoadLayout(file);
    const auto named = Named(doc);
    for (const char* name : names) EXPECT_TRUE(named.count(name)) << file << ": " << name;
  }
  // The temporary document lives until the end of the whole statement, which keeps the attribute
  // text valid for the comparison.
  EXPECT_STREQ(LoadLayout("ProgressBox.xml").document_element().attribute("size").value(), "544,394");
}

TEST(Skin, MenusHoldTheirItemsInOrder) {
  // The names are copied into strings because the document they point into is destroyed when the
  // lambda returns.
  auto items = [](const char* file) {
    std::vector<std::string> names;
    const pugi::xml_document doc = LoadLayout(file);
    for (const pugi::xpath_node& found : doc.select_nodes("//ListLabelElement")) {
      names.push_back(found.node().attribute("name").value());
    }
    return names;
  };
  EXPECT_THAT(items("MarcoNameMenu.xml"), ElementsAre("menu_Name_New", "menu_Name_ChangeName", "menu_Name_New_File",
                                                      "menu_Name_Delete", "menu_Name_Export", "menu_Name_Import",
                                                      "menu_Name_Export_Single", "menu_Name_Import_Single"));
  EXPECT_THAT(items("MarcoContentMenu.xml"), ElementsAre("menu_Content_Edit", "menu_Content_Delete"));
}

TEST(Skin, EveryTextTheLayoutsUseIsDefinedInEveryLanguage) {
  // The quotes belong to the pattern, so only a whole quoted value counts: "*081" matches, while
  // "*0811" or an id inside a longer text does not. Group 1 is the id without its quotes.
  const std::regex textId(R"re("(\*[0-9]{3})")re");
  std::set<std::string> used;
  // The layouts are searched as raw text, not parsed, so an id is found in whichever attribute it
  // stands, and inside XML comments too.
  for (const auto& entry : fs::directory_iterator(kSkin / "XML")) {
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto m = std::sregex_iterator(text.begin(), text.end(), textId); m != std::sregex_iterator(); ++m) {
      used.insert((*m)[1].str());
    }
  }
  // Without any id found, the loop below would pass without checking a thing.
  ASSERT_FALSE(used.empty());
  for (const LanguageEntry& language : kLanguages) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kSkin / "Languages" / Utf8(language.file)).c_str()));
    std::set<std::string> defined;
    for (const pugi::xpath_node& found : doc.select_nodes("//Text"))
      defined.insert(found.node().attribute("id").value());
    // EXPECT lets the loop go on, so one run lists every id a language lacks.
    for (const std::string& id : used) EXPECT_TRUE(defined.count(id)) << Utf8(language.file) << " lacks " << id;
  }
}

TEST(SkinImages, MenuFrameHasATransparentShadowEdgeAndAnOpaquePanel) {
  const fs::path file = fs::path(HALBERD_TEST_BIN_DIR) / "res" / "Skin" / "menu_bk.png";
  const auto image = uikit::ImageCache::Load(U16(file.string()));
  ASSERT_NE(image, nullptr) << file;
  ASSERT_EQ(image->width, 64);
  ASSERT_EQ(image->height, 40);
  // Pixels are stored row by row: (4, 20) in this 64 wide image is index 20 * 64 + 4 = 1284. The
  // size checks above keep the lookups below in range.
  auto pixel = [&](int x, int y) { return image->pixels[static_cast<size_t>(y) * image->width + x]; };
  // The top byte of an ARGB pixel is its alpha, so shifting right by 24 leaves 0 for clear and
  // 0xFF for opaque. The shadow must lie strictly between the two.
  EXPECT_EQ(pixel(0, 0) >> 24, 0u);   // outer corner: nothing
  EXPECT_GT(pixel(4, 20) >> 24, 0u);  // the shadow
  EXPECT_LT(pixel(4, 20) >> 24, 0xFFu);
  EXPECT_EQ(pixel(50, 20), 0xFF23262Bu);  // the panel
  EXPECT_EQ(pixel(20, 20), 0xFF1C1E22u);  // the gutter inside the kept left border
}

// Only decoding and a width above zero are checked here, with no regard to exact sizes or colours.
TEST(SkinImages, LayoutImagesExistAndDecode) {
  for (const char* name : {"Images/logo.png", "Images/progress_stripes.png"}) {
    const fs::path file = fs::path(HALBERD_TEST_BIN_DIR) / "res" / "Skin" / name;
    const auto image = uikit::ImageCache::Load(U16(file.string()));
    ASSERT_NE(image, nullptr) << name;
    EXPECT_GT(image->width, 0) << name;
  }
}

}  // namespace
}  // namespace uitest
