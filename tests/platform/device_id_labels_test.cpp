// The main window's layout carries the T-models' USB ids as hidden labels ("vid_T402",
// "pid_T402", ...), which the window reads at start as decimal numbers. productline/device_ids.h
// is where the ids are kept; the labels are a copy that must say the same.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "productline/device_ids.h"

namespace {

// Every "vid_*" and "pid_*" label of the layout, by name, with its text.
std::map<std::string, std::string> IdLabels(const std::string& layout) {
  std::map<std::string, std::string> labels;
  const std::regex element(R"re(<Label\b[^>]*>)re");
  const std::regex name(R"re(\bname="([vp]id_[^"]*)")re");
  const std::regex text(R"re(\btext="([^"]*)")re");
  for (auto it = std::sregex_iterator(layout.begin(), layout.end(), element); it != std::sregex_iterator(); ++it) {
    const std::string tag = it->str();
    std::smatch n;
    std::smatch t;
    if (!std::regex_search(tag, n, name)) continue;
    labels[n[1]] = std::regex_search(tag, t, text) ? t[1].str() : "(no text)";
  }
  return labels;
}

TEST(DeviceIdLabels, TheMainWindowsIdLabelsAreTheProductLinesIds) {
  std::ifstream in(std::string(HALBERD_TEST_SOURCE_DIR) + "/skin/XML/main_frame.xml");
  ASSERT_TRUE(in) << "skin/XML/main_frame.xml is missing";
  std::stringstream layout;
  layout << in.rdbuf();
  const std::string vendor = std::to_string(productline::kMakerVendorId);
  const std::map<std::string, std::string> expected = {
      {"vid_T402", vendor}, {"pid_T402", std::to_string(productline::kT402ProductId)},
      {"vid_T417", vendor}, {"pid_T417", std::to_string(productline::kT417ProductId)},
      {"vid_T530", vendor}, {"pid_T530", std::to_string(productline::kT530ProductId)},
  };
  EXPECT_EQ(IdLabels(layout.str()), expected);
}

}  // namespace
