// The page family's small rules: the DPI text table of a layout, the fire-key limits and the
// rewrite of the buttons that run a fire key, and the control names built from patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/common/control_name.h"
#include "pages/t402/t402_traits.h"
#include "pages/tmodel/dpi_value_table.h"
#include "pages/tmodel/fire_keys.h"
#include "pages/tmodel/tmodel_traits.h"
#include "platform/trace.h"

namespace {

// The traits contract: a complete set passes; one that lacks a member or gives it the wrong shape
// does not, so it fails at the model's own static_assert.
struct WithoutWrites : pages::T402Traits {
  static void WriteModelKind() {}  // hides the base's with the wrong shape
};
struct WithoutLayout {
  using Store = DeviceSettingsT402;
};
static_assert(pages::TModelTraits<pages::T402Traits>);
static_assert(!pages::TModelTraits<WithoutWrites>);
static_assert(!pages::TModelTraits<WithoutLayout>);

std::vector<std::string> Table(const char* userData) {
  std::vector<std::string> out;
  for (const auto& entry : pages::BuildDpiValueTable(platform::FromUtf8(userData)))
    out.push_back(platform::ToUtf8(entry));
  return out;
}

TEST(DpiValueTable, ValuesEndedByACommaThenOneZeroPerValue) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Table("400,800,1600,"), (V{"400", "800", "1600", "0", "0", "0"}));
  // Text after the last comma is not taken.
  EXPECT_EQ(Table("400,800,1600"), (V{"400", "800", "0", "0"}));
  EXPECT_EQ(Table(""), V{});
  EXPECT_EQ(Table("3200"), V{});
  EXPECT_EQ(Table(",,"), (V{"", "", "0", "0"}));
}

TEST(FireKeys, ShownCountAndTimeAreHeldToTheirRanges) {
  const std::pair<int, int> counts[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {9, 9}, {15, 15}, {16, 15}, {99999, 15}};
  for (auto [in, out] : counts) EXPECT_EQ(pages::ClampFireCount(in), out) << in;
  const std::pair<int, int> times[] = {{-1, 1}, {0, 1}, {1, 1}, {300, 300}, {4096, 4096}, {4097, 4096}};
  for (auto [in, out] : times) EXPECT_EQ(pages::ClampFireTime(in), out) << in;
}

ProfileKeyRecord_T402 Key(uint8_t cls, uint8_t flags, uint8_t code, uint8_t value, int index) {
  return ProfileKeyRecord_T402{cls, flags, code, value, index};
}

TEST(FireKeys, RewriteTouchesOnlyTheRecordsOfThatFireKey) {
  // Fire key {count 2, time 5} becomes {count 4, time 0x0102}, firing on.
  std::vector<ProfileKeyRecord_T402> p0 = {
      Key(6, 0x12, 0x00, 0x05, 0),  // this fire key
      Key(6, 0x92, 0x00, 0x05, 1),  // this fire key, continue was on
      Key(6, 0x12, 0x00, 0x06, 2),  // same count, other time: another fire key
      Key(6, 0x13, 0x00, 0x05, 3),  // other count
      Key(6, 0x12, 0x00, 0x00, 4),  // time 0
      Key(2, 0x12, 0x00, 0x05, 5),  // not rapid fire
  };
  std::vector<ProfileKeyRecord_T402> p1 = {Key(1, 1, 0, 0, 0), Key(6, 0x12, 0x00, 0x05, 1)};
  std::vector<ProfileKeyRecord_T402> p2;
  const auto changed = pages::RewriteFireKeyRecords({&p0, &p1, &p2}, 2, 5, pages::FireKeyChange{4, 0x0102, true});
  EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(p0[0], Key(6, 0x94, 0x01, 0x02, 0));
  EXPECT_EQ(p0[1], Key(6, 0x94, 0x01, 0x02, 1));
  EXPECT_EQ(p1[1], Key(6, 0x94, 0x01, 0x02, 1));
  EXPECT_EQ(p0[2], Key(6, 0x12, 0x00, 0x06, 2));
  EXPECT_EQ(p0[3], Key(6, 0x13, 0x00, 0x05, 3));
  EXPECT_EQ(p0[4], Key(6, 0x12, 0x00, 0x00, 4));
  EXPECT_EQ(p0[5], Key(2, 0x12, 0x00, 0x05, 5));

  // Firing off clears bit 7; a profile the mouse does not have is skipped.
  std::vector<ProfileKeyRecord_T402> q = {Key(6, 0x94, 0x01, 0x02, 0)};
  pages::RewriteFireKeyRecords({&q, nullptr, nullptr}, 4, 0x0102, pages::FireKeyChange{4, 0x0102, false});
  EXPECT_EQ(q[0], Key(6, 0x14, 0x01, 0x02, 0));
}

TEST(ControlNames, PatternsTakeNumbersAndSuffixesInOrder) {
  EXPECT_EQ(pages::ControlName(u"result_DPI%d_check_%s", 3, u"T402"), u"result_DPI3_check_T402");
  EXPECT_EQ(pages::ControlName(u"profile_key_%s_%d", u"T417", 12), u"profile_key_T417_12");
  EXPECT_EQ(pages::ControlName(u"100%% of %d", 7), u"100% of 7");
  EXPECT_EQ(pages::ParseDecimal(u" 42abc"), 42);
  EXPECT_EQ(pages::ParseDecimal(u"-17"), -17);
  EXPECT_EQ(pages::ParseDecimal(u"x"), 0);
  EXPECT_EQ(pages::ParseDecimal(u"99999999999"), 2147483647);
}

}  // namespace
