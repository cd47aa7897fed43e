// The arithmetic of the R8X family's button editors: where macros go in the mouse's macro memory,
// which buttons follow a moved macro, when an old macro is released, and the rapid-fire script's
// operands with the device's limits.

#include <gtest/gtest.h>

#include "keyedit/r8x_fire_script.h"
#include "keyedit/r8x_macro_layout.h"

namespace {

using keyedit::kR8xDriverMacroMemory;
using keyedit::kR8xMacroMemory;
using keyedit::MacroBufferMap;
using keyedit::PlaceMacro;
using keyedit::PlanAssignment;
using keyedit::R8xAssignmentPlan;
using keyedit::R8xButton;
using keyedit::R8xChoice;
using keyedit::R8xKeyLists;
using keyedit::R8xRecord;
using keyedit::R8xRewritePlan;

MacroItemPtr Sized(size_t length, uint8_t first = 0) {
  std::vector<uint8_t> data(length, 0x55);
  if (!data.empty()) data[0] = first;
  return MakeMacroItem(u"m" + std::u16string(1, static_cast<char16_t>(u'0' + length % 10)), std::move(data));
}

R8xRecord Rec(int cls, int flags, int value, int button) {
  return R8xRecord{static_cast<uint8_t>(cls), static_cast<uint8_t>(flags), static_cast<uint8_t>(value), button};
}

R8xRecord MacroRec(int address, int button, int cls = 6) { return Rec(cls, address >> 8, address & 0xFF, button); }

// Nine buttons per profile: left button first, the rest disabled.
R8xKeyLists Buttons() {
  R8xKeyLists keys;
  for (auto& list : keys) {
    for (int b = 0; b < 9; ++b) list.push_back(b == 0 ? Rec(1, 1, 0, 0) : Rec(0, 0, 0, b));
  }
  return keys;
}

std::array<int, 3> B(const R8xRecord& r) { return {r.Class, r.Flags, r.Value}; }

std::vector<int> Addresses(const MacroBufferMap& m) {
  std::vector<int> a;
  for (const auto& e : m) a.push_back(e.first);
  return a;
}

TEST(R8xMacroLayout, MacrosFollowOneAnotherFromTheStartOfTheMacroMemory) {
  // Macros of 50, 80 and 20 bytes given to buttons 5, 6 and 7 one after the other.
  R8xKeyLists keys = Buttons();
  MacroBufferMap buffers;
  const MacroItemPtr a = Sized(50), b = Sized(80), c = Sized(20);
  int button = 5;
  for (const MacroItemPtr& macro : {a, b, c}) {
    const R8xAssignmentPlan plan = PlanAssignment(kR8xMacroMemory, buffers, keys, {0, button}, R8xChoice{{}, macro});
    ASSERT_EQ(plan.status, R8xAssignmentPlan::Status::Ok);
    EXPECT_TRUE(plan.placed && plan.buffersChanged);
    keys = plan.keys;
    buffers = plan.buffers;
    ++button;
  }
  EXPECT_EQ(B(keys[0][5]), (std::array<int, 3>{6, 0x01, 0x21}));  // 289
  EXPECT_EQ(B(keys[0][6]), (std::array<int, 3>{6, 0x01, 0x73}));  // 371
  EXPECT_EQ(B(keys[0][7]), (std::array<int, 3>{6, 0x01, 0xE3}));  // 483
  EXPECT_EQ(Addresses(buffers), (std::vector<int>{289, 371, 483}));
  EXPECT_EQ(buffers.at(371), b);

  // Button 6 gets a key: its macro (used by no other button) goes, and the third macro moves up
  // into its place at 371, its button with it. A 30-byte macro for button 8 goes behind them.
  R8xChoice key{Rec(2, 0, 4, 6), nullptr};
  R8xAssignmentPlan plan = PlanAssignment(kR8xMacroMemory, buffers, keys, {0, 6}, key);
  EXPECT_TRUE(plan.buffersChanged);
  EXPECT_EQ(Addresses(plan.buffers), (std::vector<int>{289, 371}));
  EXPECT_EQ(plan.buffers.at(371), c);
  EXPECT_EQ(B(plan.keys[0][6]), (std::array<int, 3>{2, 0, 4}));
  EXPECT_EQ(B(plan.keys[0][7]), (std::array<int, 3>{6, 0x01, 0x73}));
  const MacroItemPtr d = Sized(30);
  plan = PlanAssignment(kR8xMacroMemory, plan.buffers, plan.keys, {0, 8}, R8xChoice{{}, d});
  ASSERT_EQ(plan.status, R8xAssignmentPlan::Status::Ok);
  EXPECT_EQ(Addresses(plan.buffers), (std::vector<int>{289, 371, 423}));
  EXPECT_EQ(plan.buffers.at(289), a);
  EXPECT_EQ(plan.buffers.at(371), c);
  EXPECT_EQ(plan.buffers.at(423), d);
  EXPECT_EQ(B(plan.keys[0][5]), (std::array<int, 3>{6, 0x01, 0x21}));
  EXPECT_EQ(B(plan.keys[0][7]), (std::array<int, 3>{6, 0x01, 0x73}));  // followed its macro
  EXPECT_EQ(B(plan.keys[0][8]), (std::array<int, 3>{6, 0x01, 0xA7}));  // 423
  EXPECT_EQ(B(plan.record), B(plan.keys[0][8]));
}

TEST(R8xMacroLayout, CapacityOfEachModel) {
  struct Case {
    const char* what;
    keyedit::R8xMacroMemory memory;
    size_t before;  // data bytes of one macro already on the mouse
    size_t chosen;
    bool fits;
    int address;
  };
  // R8X: one macro of 912 bytes ends at 256 + 912 + 32 = 1200; the next may have 48 bytes.
  const Case cases[] = {
      {"R8X first", kR8xMacroMemory, 0, 224, true, 289},
      {"R8X just fits", kR8xMacroMemory, 912, 48, true, 1233},
      {"R8X one byte too many", kR8xMacroMemory, 912, 49, false, 0},
      {"R8X_Driver first", kR8xDriverMacroMemory, 0, 2016, true, 288},
      {"R8X_Driver just fits", kR8xDriverMacroMemory, 38368, 2016, true, 38688},
      {"R8X_Driver one byte too many", kR8xDriverMacroMemory, 38369, 2016, false, 0},
  };
  for (const Case& c : cases) {
    MacroBufferMap buffers;
    R8xKeyLists keys = Buttons();
    if (c.before > 0) {
      const int first = c.memory.firstPosition + c.memory.addressOffset;
      buffers[first] = Sized(c.before);
      keys[1][4] = MacroRec(first, 4);
    }
    const R8xAssignmentPlan plan = PlanAssignment(c.memory, buffers, keys, {0, 3}, R8xChoice{{}, Sized(c.chosen)});
    if (c.fits) {
      ASSERT_EQ(plan.status, R8xAssignmentPlan::Status::Ok) << c.what;
      EXPECT_EQ(keyedit::MacroAddress(plan.record), c.address) << c.what;
    } else {
      // Nothing changes: the old record and the old buffers stay.
      EXPECT_EQ(plan.status, R8xAssignmentPlan::Status::DoesNotFit) << c.what;
      EXPECT_FALSE(plan.buffersChanged) << c.what;
      EXPECT_EQ(B(plan.keys[0][3]), (std::array<int, 3>{0, 0, 0})) << c.what;
      EXPECT_EQ(Addresses(plan.buffers), Addresses(buffers)) << c.what;
    }
  }
}

TEST(R8xMacroLayout, AFailedPlacementKeepsTheOldMacroAndItsButton) {
  // Button 2 plays a 200-byte macro alone; one of 993 bytes cannot fit even with it released.
  R8xKeyLists keys = Buttons();
  const MacroItemPtr old = Sized(200);
  MacroBufferMap buffers{{289, old}};
  keys[0][2] = MacroRec(289, 2);
  const R8xAssignmentPlan plan = PlanAssignment(kR8xMacroMemory, buffers, keys, {0, 2}, R8xChoice{{}, Sized(993)});
  EXPECT_EQ(plan.status, R8xAssignmentPlan::Status::DoesNotFit);
  EXPECT_EQ(B(plan.keys[0][2]), (std::array<int, 3>{6, 1, 0x21}));
  EXPECT_EQ(plan.buffers.at(289), old);
  // Released, the old macro makes room for one of 992 bytes (256 + 992 = 1248).
  EXPECT_EQ(PlanAssignment(kR8xMacroMemory, buffers, keys, {0, 2}, R8xChoice{{}, Sized(992)}).status,
            R8xAssignmentPlan::Status::Ok);
}

TEST(R8xMacroLayout, TheOldMacroGoesOnlyWhenTheRecordChangesAndNoOtherButtonHoldsIt) {
  const MacroItemPtr x = Sized(40), y = Sized(60);
  MacroBufferMap buffers{{289, x}, {361, y}};
  R8xKeyLists keys = Buttons();
  keys[0][3] = MacroRec(289, 3);
  keys[0][4] = MacroRec(361, 4, 14);
  keys[1][4] = MacroRec(361, 4, 14);  // the same macro in the other profile

  struct Case {
    const char* what;
    R8xButton at;
    R8xChoice choice;
    bool buffersChanged;
    std::vector<int> addresses;
  };
  const Case cases[] = {
      {"same bytes again", {0, 3}, {MacroRec(289, 3), nullptr}, false, {289, 361}},
      {"the same macro again", {0, 3}, {{}, x}, true, {289, 361}},
      {"a key for the sole user", {0, 3}, {Rec(2, 1, 4, 3), nullptr}, true, {289}},
      {"a key for a shared macro's button", {0, 4}, {Rec(2, 1, 4, 4), nullptr}, false, {289, 361}},
      {"another macro for the shared one", {1, 4}, {{}, x}, true, {289, 361}},
  };
  for (const Case& c : cases) {
    const R8xAssignmentPlan plan = PlanAssignment(kR8xMacroMemory, buffers, keys, c.at, c.choice);
    ASSERT_EQ(plan.status, R8xAssignmentPlan::Status::Ok) << c.what;
    EXPECT_EQ(plan.buffersChanged, c.buffersChanged) << c.what;
    EXPECT_EQ(Addresses(plan.buffers), c.addresses) << c.what;
  }
  // The same macro again keeps its buffer and its place.
  const R8xAssignmentPlan again = PlanAssignment(kR8xMacroMemory, buffers, keys, {0, 3}, R8xChoice{{}, x});
  EXPECT_EQ(B(again.record), (std::array<int, 3>{6, 1, 0x21}));
  EXPECT_EQ(again.buffers.at(289), x);
  // A key for the first macro's only button: the second macro moves up and both its buttons follow.
  const R8xAssignmentPlan moved =
      PlanAssignment(kR8xMacroMemory, buffers, keys, {0, 3}, R8xChoice{Rec(2, 1, 4, 3), nullptr});
  EXPECT_EQ(B(moved.keys[0][4]), (std::array<int, 3>{14, 1, 0x21}));
  EXPECT_EQ(B(moved.keys[1][4]), (std::array<int, 3>{14, 1, 0x21}));
  EXPECT_EQ(moved.buffers.at(289), y);
  const R8xAssignmentPlan placed = PlanAssignment(kR8xMacroMemory, moved.buffers, moved.keys, {0, 5}, R8xChoice{{}, x});
  EXPECT_EQ(B(placed.keys[0][4]), (std::array<int, 3>{14, 1, 0x21}));
  EXPECT_EQ(B(placed.keys[1][4]), (std::array<int, 3>{14, 1, 0x21}));
  EXPECT_EQ(B(placed.record), (std::array<int, 3>{6, 1, 0x21 + 60 + 32}));
}

// A macro whose bytes grew after it was placed (the macro pages edit the very object the buffers
// hold): a release lays the macros out again from their present lengths, so none reaches into the
// next. When that cannot be done, the plan writes nothing and every macro stays whole where it is.
TEST(R8xMacroLayout, AReleaseLaysOutAgainMacrosThatGrewSincePlaced) {
  const MacroItemPtr alpha = Sized(50), bravo = Sized(80), charlie = Sized(20);
  MacroBufferMap buffers{{289, alpha}, {371, bravo}, {483, charlie}};
  R8xKeyLists keys = Buttons();
  keys[0][5] = MacroRec(289, 5);
  keys[0][6] = MacroRec(371, 6);
  keys[0][7] = MacroRec(483, 7);
  alpha->data.resize(120, 0x66);  // edited: now it would end at 288 + 120 = 408, past Bravo's start

  // Charlie's button gets a key: Alpha keeps 289, Bravo moves behind Alpha's new end.
  const R8xAssignmentPlan plan =
      PlanAssignment(kR8xMacroMemory, buffers, keys, {0, 7}, R8xChoice{Rec(2, 0, 4, 7), nullptr});
  ASSERT_EQ(plan.status, R8xAssignmentPlan::Status::Ok);
  EXPECT_TRUE(plan.buffersChanged);
  EXPECT_EQ(Addresses(plan.buffers), (std::vector<int>{289, 289 + 120 + 32}));
  EXPECT_EQ(plan.buffers.at(289), alpha);
  EXPECT_EQ(plan.buffers.at(441), bravo);
  EXPECT_EQ(B(plan.keys[0][6]), (std::array<int, 3>{6, 441 >> 8, 441 & 0xFF}));
  EXPECT_EQ(B(plan.keys[0][5]), (std::array<int, 3>{6, 0x01, 0x21}));
  EXPECT_EQ(B(plan.keys[0][7]), (std::array<int, 3>{2, 0, 4}));

  // A macro of another button that is not known: the layout cannot move it out of the way.
  R8xKeyLists unknown = keys;
  unknown[1][2] = MacroRec(700, 2);
  const R8xAssignmentPlan kept =
      PlanAssignment(kR8xMacroMemory, buffers, unknown, {0, 7}, R8xChoice{Rec(2, 0, 4, 7), nullptr});
  ASSERT_EQ(kept.status, R8xAssignmentPlan::Status::Ok);
  EXPECT_FALSE(kept.buffersChanged);
  EXPECT_EQ(B(kept.keys[0][6]), (std::array<int, 3>{6, 0x01, 0x73}));
  EXPECT_EQ(B(kept.keys[0][7]), (std::array<int, 3>{2, 0, 4}));

  // Macros that grew past the memory: nothing is written, the record changes all the same.
  bravo->data.resize(1000, 0x66);
  const R8xAssignmentPlan full =
      PlanAssignment(kR8xMacroMemory, buffers, keys, {0, 7}, R8xChoice{Rec(2, 0, 4, 7), nullptr});
  ASSERT_EQ(full.status, R8xAssignmentPlan::Status::Ok);
  EXPECT_FALSE(full.buffersChanged);
  EXPECT_EQ(B(full.keys[0][6]), (std::array<int, 3>{6, 0x01, 0x73}));
  EXPECT_EQ(B(full.record), (std::array<int, 3>{2, 0, 4}));
}

TEST(R8xMacroLayout, TheLoopEndFlagGivesClass14AndTheEmptySlotHoldsNoMacro) {
  R8xKeyLists keys = Buttons();
  const R8xAssignmentPlan plan = PlanAssignment(kR8xMacroMemory, {}, keys, {1, 2}, R8xChoice{{}, Sized(10, 1)});
  EXPECT_EQ(B(plan.record), (std::array<int, 3>{14, 1, 0x21}));
  EXPECT_EQ(keyedit::MacroClassOf(*Sized(10, 2)), 6);
  // Class 6 or 14 with the index 0x00F0 is a slot without a macro: never loaded, never counted.
  keys[0][1] = Rec(6, 0, 0xF0, 1);
  keys[1][1] = Rec(14, 0, 0xF0, 1);
  keys[1][2] = MacroRec(300, 2);
  EXPECT_FALSE(keyedit::HoldsMacro(keys[0][1]));
  EXPECT_EQ(keyedit::ReferencedMacroAddresses(keys, {0, 5}), (std::vector<int>{300}));
  EXPECT_TRUE(keyedit::ReferencedMacroAddresses(keys, {1, 2}).empty());
  EXPECT_EQ(keyedit::CountMacroUsers(keys, 0xF0), 0);
  // A button that is not there plans nothing.
  EXPECT_EQ(PlanAssignment(kR8xMacroMemory, {}, keys, {0, 9}, R8xChoice{}).status,
            R8xAssignmentPlan::Status::NoSuchButton);
}

// ---- rapid-fire scripts ----

using keyedit::ParseFireScript_R8X;
using keyedit::PatchFireScript_R8X;
using keyedit::R8xFireStage;

FireScript_R8X Script(std::initializer_list<int> bytes) {
  FireScript_R8X s{};
  size_t i = 0;
  for (int b : bytes) s[i++] = static_cast<uint8_t>(b);
  return s;
}

TEST(R8xFireScript, OperandsAreFoundByStepLength) {
  struct Case {
    const char* what;
    FireScript_R8X script;
    int countPos, count, movePos, move, delayPos, delay;
  };
  const Case cases[] = {
      // The simulated mouse's script: count 5, press, wait, release, move 2, wait (the last wait counts).
      {"factory", Script({0, 0xFD, 4, 0, 0, 0xA1, 0xFE, 5, 0x21, 0xFA, 2, 0xFE, 5}), 2, 5, 10, 2, 12, 40},
      // 0xFD's two further bytes hide an 0xFA; 0xFB and 0xFC operands hide 0xFE.
      {"steps hide look-alikes", Script({1, 0xFD, 0xFF, 0xFA, 0xFE, 0xFB, 0xFE, 0xFC, 0xFA, 0xFA, 0x80, 0xFE, 10}), 2,
       256, 10, -128, 12, 80},
      // The stop flag is no step, whatever its value.
      {"flag byte", Script({0xFD, 0x21, 0xFA, 0xFF}), -1, 0, 3, -1, -1, 0},
      // An operation whose operand would lie past the end counts for nothing.
      {"cut at the end",
       [] {
         FireScript_R8X s{};
         s[21] = 0xFE;
         s[22] = 5;
         s[23] = 0xFA;
         return s;
       }(),
       -1, 0, -1, 0, 22, 40},
  };
  for (const Case& c : cases) {
    const auto op = ParseFireScript_R8X(c.script);
    EXPECT_EQ(op.countPos, c.countPos) << c.what;
    EXPECT_EQ(op.count, c.count) << c.what;
    EXPECT_EQ(op.movePos, c.movePos) << c.what;
    EXPECT_EQ(op.move, c.move) << c.what;
    EXPECT_EQ(op.delayPos, c.delayPos) << c.what;
    EXPECT_EQ(op.delay, c.delay) << c.what;
  }
}

// The page's write lays out the macros the buttons hold as they are now.
TEST(R8xMacroLayout, TheWriteLaysOutTheHeldMacrosAsTheyAreNow) {
  // Macros placed at 289 (50 bytes, buttons 3 and profile 2's 3), 371 (80 bytes, button 4) and
  // 483 (20 bytes, held by no button any more).
  R8xKeyLists keys = Buttons();
  keys[0][3] = MacroRec(289, 3);
  keys[1][3] = MacroRec(289, 3);
  keys[0][4] = MacroRec(371, 4, 14);
  const MacroItemPtr a = Sized(50), b = Sized(80), c = Sized(20);
  const MacroBufferMap buffers{{289, a}, {371, b}, {483, c}};
  struct Case {
    const char* what;
    size_t aLength;
    uint8_t aFlag, bFlag;
    R8xRewritePlan::Status status;
    std::array<int, 3> aRecord, bRecord;  // after the plan (both of a's records alike)
    std::vector<int> addresses;
  };
  const Case cases[] = {
      // Unchanged macros stay where they are; the macro no button holds is left out.
      {"unchanged", 50, 0, 0, R8xRewritePlan::Status::Ok, {6, 0x01, 0x21}, {6, 0x01, 0x73}, {289, 371}},
      // a shrank: b moves up behind it, and its class follows its flag (0: class 6).
      {"shorter", 40, 0, 0, R8xRewritePlan::Status::Ok, {6, 0x01, 0x21}, {6, 0x01, 0x69}, {289, 361}},
      // a grew and asks to stop at once (flag 1: class 14).
      {"longer", 60, 1, 1, R8xRewritePlan::Status::Ok, {14, 0x01, 0x21}, {14, 0x01, 0x7D}, {289, 381}},
      // a grew beyond the memory: 256 + 912 + 32 + 80 > 1248.
      {"too long", 912, 0, 0, R8xRewritePlan::Status::DoesNotFit, {6, 0x01, 0x21}, {14, 0x01, 0x73}, {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    const MacroItemPtr a2 = Sized(t.aLength, t.aFlag), b2 = Sized(80, t.bFlag);
    const MacroBufferMap now{{289, a2}, {371, b2}, {483, c}};
    const R8xRewritePlan plan = keyedit::PlanMacroRewrite(kR8xMacroMemory, now, keys);
    EXPECT_EQ(plan.status, t.status);
    EXPECT_EQ(B(plan.keys[0][3]), t.aRecord);
    EXPECT_EQ(B(plan.keys[1][3]), t.aRecord);
    EXPECT_EQ(B(plan.keys[0][4]), t.bRecord);
    EXPECT_EQ(Addresses(plan.buffers), t.addresses);
    if (t.status == R8xRewritePlan::Status::Ok) {
      EXPECT_EQ(plan.buffers.at(289), a2);
      EXPECT_EQ(plan.buffers.at(t.addresses[1]), b2);
    }
    // The other buttons are not touched.
    EXPECT_EQ(B(plan.keys[0][0]), (std::array<int, 3>{1, 1, 0}));
  }
  // A button that holds an address the buffers do not know: nothing is planned.
  R8xKeyLists unknown = keys;
  unknown[1][6] = MacroRec(700, 6);
  const R8xRewritePlan plan = keyedit::PlanMacroRewrite(kR8xMacroMemory, buffers, unknown);
  EXPECT_EQ(plan.status, R8xRewritePlan::Status::UnknownMacro);
  EXPECT_TRUE(plan.buffers.empty());
  EXPECT_EQ(B(plan.keys[1][6]), (std::array<int, 3>{6, 0x02, 0xBC}));
  // The R8X_Driver's macros sit one byte lower and fit far more.
  const R8xRewritePlan driver = keyedit::PlanMacroRewrite(kR8xDriverMacroMemory, buffers, keys);
  EXPECT_EQ(driver.status, R8xRewritePlan::Status::Ok);
  EXPECT_EQ(Addresses(driver.buffers), (std::vector<int>{288, 370}));
}

TEST(R8xFireScript, PatchesHoldTheDevicesLimits) {
  const FireScript_R8X factory = Script({0, 0xFD, 4, 0, 0, 0xA1, 0xFE, 5, 0x21, 0xFA, 2, 0xFE, 5});
  struct Case {
    R8xFireStage stage;
    std::array<int, 4> bytes;  // script[0], count operand, move operand, delay operand
  };
  const Case cases[] = {
      {{false, 5, 2, 40}, {0, 4, 2, 5}},
      {{true, 256, -128, 2040}, {1, 255, 0x80, 255}},
      {{false, 257, 127, 2041}, {0, 255, 127, 255}},  // held to 256 and 2040
      {{false, 0, 0, 0}, {0, 0, 0, 0}},               // held to one shot
      {{false, -3, 200, -8}, {0, 0, 127, 0}},
      {{false, 1, -1, 85}, {0, 0, 0xFF, 10}},  // 85 ms is 10 units of 8
  };
  for (const Case& c : cases) {
    FireScript_R8X s = factory;
    PatchFireScript_R8X(s, ParseFireScript_R8X(s), c.stage);
    EXPECT_EQ((std::array<int, 4>{s[0], s[2], s[10], s[12]}), c.bytes) << c.stage.count << " " << c.stage.delay;
    // The other bytes stay, the first wait included.
    EXPECT_EQ(s[7], 5);
    EXPECT_EQ(s[1], 0xFD);
  }
  // Without a count step nothing is written where a count would be.
  FireScript_R8X noCount = Script({0, 0xA1, 0xFE, 3, 0x21});
  PatchFireScript_R8X(noCount, ParseFireScript_R8X(noCount), R8xFireStage{true, 9, 9, 16});
  EXPECT_EQ(noCount, Script({1, 0xA1, 0xFE, 2, 0x21}));
}

}  // namespace
