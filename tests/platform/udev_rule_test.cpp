// The udev rule that lets the user at the seat open the product line's hidraw nodes names exactly
// the ids of productline/device_ids.h, each with the hidraw subsystem and the seat's access tag.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "productline/device_ids.h"

namespace {

using Ids = std::set<std::pair<unsigned, unsigned>>;

TEST(UdevRule, GrantsTheSeatExactlyTheProductLinesHidrawNodes) {
  std::ifstream rules(std::string(HALBERD_TEST_SOURCE_DIR) + "/packaging/70-halberd.rules");
  ASSERT_TRUE(rules) << "packaging/70-halberd.rules is missing";
  const std::regex vendor(R"re(ATTRS\{idVendor\}=="([0-9a-f]{4})")re");
  const std::regex product(R"re(ATTRS\{idProduct\}=="([0-9a-f]{4})")re");
  Ids granted;
  std::string line;
  int rulesSeen = 0;
  while (std::getline(rules, line)) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    ++rulesSeen;
    std::smatch v;
    std::smatch p;
    ASSERT_TRUE(std::regex_search(line, v, vendor));
    ASSERT_TRUE(std::regex_search(line, p, product));
    EXPECT_NE(line.find(R"(SUBSYSTEM=="hidraw")"), std::string::npos);
    EXPECT_NE(line.find(R"(TAG+="uaccess")"), std::string::npos);
    EXPECT_EQ(line.find("MODE="), std::string::npos);  // no access for every user
    EXPECT_TRUE(granted.insert({std::stoul(v[1], nullptr, 16), std::stoul(p[1], nullptr, 16)}).second) << "twice";
  }
  const unsigned maker = productline::kMakerVendorId;
  const Ids expected = {{maker, productline::kKeyboardProductId},
                        {maker, productline::kR8xProductId},
                        {maker, productline::kT402ProductId},
                        {maker, productline::kT417ProductId},
                        {maker, productline::kT530ProductId}};
  EXPECT_EQ(granted, expected);
  EXPECT_EQ(rulesSeen, 5);
}

}  // namespace
