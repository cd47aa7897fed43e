// Macro records and files: exact bytes of the name and data fields, trims, single export and
// import, whole-file saves and the name tests.

#include "app/macros/macro_file.h"

#include <gtest/gtest.h>

#include "app/stores/shared_stores.h"
#include "app_test_support.h"

namespace {

using apptest::Bytes;
using apptest::ReadFile;
using apptest::U16;
using apptest::WriteFile;

// Fixture for the tests that touch the disk: they build their paths from root_ and dataRoot_,
// while the pure byte conversions below need no folders and use plain TEST.
class MacroFileTest : public apptest::AppTest {};

// Takes a by value, so the caller's vector stays as it was and calls can be nested to lay several
// fields end to end.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

TEST(MacroRecord, NameFieldIsBigEndianCutToTheFieldWithoutTerminatorWhenFull) {
  struct Case {
    std::u16string name;
    size_t nameLen;
    std::vector<uint8_t> field;
    std::u16string decoded;
  };
  // The third case shows the byte order beyond ASCII: U+4E2D is stored as 4E 2D, high byte first.
  // The last one repeats the cut for the longer field, where 32 bytes keep 16 of 17 units.
  const Case cases[] = {
      {u"A", 16, Concat(Bytes({0x00, 0x41}), Zeros(14)), u"A"},
      {u"ABCDEFGHIJ", 16, Bytes({0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 'F', 0, 'G', 0, 'H'}), u"ABCDEFGH"},
      {u"\u00e9\u4e2d", 16, Concat(Bytes({0x00, 0xE9, 0x4E, 0x2D}), Zeros(12)), u"\u00e9\u4e2d"},
      {u"", 32, Zeros(32), u""},
      {std::u16string(17, u'x'), 32,
       std::vector<uint8_t>{0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x',
                            0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x'},
       std::u16string(16, u'x')},
  };
  for (const Case& c : cases) {
    // Narrowing each unit to char garbles names outside ASCII, which does no harm in a label for
    // failure messages.
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(EncodeMacroName(c.name, c.nameLen), c.field);
    // Decodes the expected bytes and not the encoder's output, so matching errors in the two
    // directions cannot cancel out.
    EXPECT_EQ(DecodeMacroName(c.field), c.decoded);
  }
}

TEST(MacroRecord, DecodingStopsAtTheFirstZeroUnitAndNeverLeavesTheField) {
  EXPECT_EQ(DecodeMacroName(Bytes({0, 'A', 0, 0, 0, 'B'})), u"A");
  // A trailing odd byte is no unit.
  EXPECT_EQ(DecodeMacroName(Bytes({0, 'A', 0})), u"A");
}

TEST(MacroRecord, DataFieldIsPaddedOrCut) {
  MacroItem item;
  item.name = u"M";
  item.data = Bytes({0xFD, 0x01, 0xFC, 0x00});
  // The data length comes before the name length in the arguments, although the name comes first
  // in the record: 4 name bytes and 8 data bytes make 12.
  auto record = EncodeMacroRecord(item, 8, 4);
  EXPECT_EQ(record, Bytes({0x00, 'M', 0, 0, 0xFD, 0x01, 0xFC, 0x00, 0, 0, 0, 0}));
  // 300 bytes do not fit the 224-byte field. The record stays at 16 + 224 = 240 bytes, and its
  // last byte is still data and not padding.
  item.data.assign(300, 0x21);
  record = EncodeMacroRecord(item, 224, 16);
  ASSERT_EQ(record.size(), 240u);
  EXPECT_EQ(record.back(), 0x21);
}

// The trim walks step by step instead of searching for a zero. In the first case the zero at index
// 5 does not stop it, but the one at index 10 does, so 11 bytes stay and two padding zeros go. The
// end marker itself is kept, and data without one is emptied completely, as the 224 bytes of 0x21
// show.
TEST(MacroTrim, TerminatorWalk) {
  struct Case {
    std::vector<uint8_t> data;
    size_t kept;
  };
  const Case cases[] = {
      {Bytes({0xFD, 0x01, 0x81, 0x01, 0xFE, 0x00, 0x64, 0x01, 0x01, 0xFC, 0x00, 0x00, 0x00}), 11},
      {std::vector<uint8_t>(224, 0x21), 0},
      {Bytes({0x00}), 1},
      {Bytes({}), 0},
      // The operand bytes of a step are skipped, a 0x00 operand ends nothing.
      {Bytes({0x04, 0x00, 0x00, 0x82, 0x00, 0xFC, 0x00}), 7},
      // A step running past the end finds no terminator.
      {Bytes({0xFE, 0x00}), 0},
  };
  for (const Case& c : cases) {
    MacroItem item;
    item.data = c.data;
    TrimMacroData(item);
    // Comparing with a prefix of the untouched input shows that the trim shortens the data in
    // place and changes none of the kept bytes.
    EXPECT_EQ(item.data, std::vector<uint8_t>(c.data.begin(), c.data.begin() + static_cast<long>(c.kept)));
  }
}

// The second byte is the length and the two leading bytes come on top: 5 + 2 = 7. With 0xFA the
// sum is 252, but four bytes exist, so four stay. No input holds a zero, so the cut comes from the
// length byte alone.
TEST(MacroTrim, LengthByteKeepsLengthPlusTwoAndNeverMoreThanTheData) {
  struct Case {
    std::vector<uint8_t> data;
    size_t kept;
  };
  const Case cases[] = {
      {Bytes({0x01, 0x05, 1, 2, 3, 4, 5, 6, 7, 8}), 7},
      {Bytes({0x01, 0xFA, 1, 2}), 4},
      {Bytes({0x01}), 1},  // fewer than two bytes: left as it is
      {Bytes({}), 0},
  };
  for (const Case& c : cases) {
    MacroItem item;
    item.data = c.data;
    TrimMacroData_R8X(item);
    EXPECT_EQ(item.data.size(), c.kept);
  }
}

TEST(MacroRecord, SwapUtf16ByteOrder) {
  auto bytes = Bytes({1, 2, 3, 4, 5});
  // The length is in bytes. Five bytes make two pairs to swap, and the unpaired last byte keeps
  // its place.
  SwapUtf16ByteOrder(bytes.data(), 5);
  EXPECT_EQ(bytes, Bytes({2, 1, 4, 3, 5}));
  // A zero length, a negative length and a null pointer must all be no-ops; the one comparison
  // afterwards covers the three calls.
  SwapUtf16ByteOrder(bytes.data(), 0);
  SwapUtf16ByteOrder(bytes.data(), -2);
  SwapUtf16ByteOrder(nullptr, 4);
  EXPECT_EQ(bytes, Bytes({2, 1, 4, 3, 5}));
}

TEST(MacroRecord, DecodingSkipsUnnamedRecordsAndAShortTail) {
  // A record is 4 + 4 = 8 bytes, so the 26 bytes below are three whole records and a tail of two,
  // which is dropped although it looks like the start of a name.
  const MacroRecordFormat format{4, 4, MacroTrimRule::kKeepAll};
  auto bytes = Bytes({0, 'A', 0, 0,   1, 2, 3, 4,  //
                      0, 0,   0, 'X', 5, 6, 7, 8,  // first unit zero: the empty name
                      0, 'B', 0, 'C', 9, 9, 9, 9, 0, 'D'});
  MacroList list = DecodeMacroRecords(bytes, format);
  // A skipped record leaves no gap: "BC" is the third record in the bytes but the second item in
  // the list, so list positions need not match record positions.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->name, u"A");
  EXPECT_EQ(list[0]->data, Bytes({1, 2, 3, 4}));
  EXPECT_EQ(list[1]->name, u"BC");
}

TEST_F(MacroFileTest, SaveWritesOneRecordPerItemAndEmptyListsLeaveEmptyFiles) {
  MacroList list;
  // An empty list is a valid save that leaves an empty file; it is not treated as a failure.
  ASSERT_TRUE(SaveMacroFile(list, u"MacroMouseT530Data.hex", true, u"\\", 488, 16));
  EXPECT_EQ(std::filesystem::file_size(dataRoot_ / "MacroMouseT530Data.hex"), 0u);

  for (auto name : {u"one", u"two", u"three"}) list.push_back(MakeMacroItem(name, Bytes({0x82, 0x04, 0xFC, 0x00})));
  ASSERT_TRUE(SaveMacroFile(list, u"MacroMouseT530Data.hex", true, u"\\", 488, 16));
  auto bytes = ReadFile(dataRoot_ / "MacroMouseT530Data.hex");
  // Each record takes 16 + 488 = 504 bytes, so three take 1512. The second starts at offset 504
  // and its data at 504 + 16 = 520.
  ASSERT_EQ(bytes.size(), 1512u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 504, bytes.begin() + 504 + 6), Bytes({0, 't', 0, 'w', 0, 'o'}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 504 + 16, bytes.begin() + 504 + 20), Bytes({0x82, 0x04, 0xFC, 0x00}));
}

TEST_F(MacroFileTest, SaveIntoAFolderOfTheDataRoot) {
  std::filesystem::create_directories(dataRoot_ / "MacroMouseT402Data");
  MacroList list{MakeMacroItem(u"A", Bytes({0xFC, 0x00}))};
  // The folder is given with backslashes and resolved below the data root. It has to exist
  // already, because saving into a missing folder fails, as the next test shows.
  ASSERT_TRUE(SaveMacroFile(list, u"Default.hex", true, u"\\MacroMouseT402Data\\", 224, 16));
  EXPECT_EQ(ReadFile(dataRoot_ / "MacroMouseT402Data" / "Default.hex").size(), 240u);
}

TEST_F(MacroFileTest, SaveRefusesNamesThatWouldLeaveTheFolderAndReportsFailedWrites) {
  MacroList list{MakeMacroItem(u"A", {})};
  std::filesystem::create_directories(dataRoot_);
  // One name for each reason to refuse: climbing out, either kind of slash, the bare parent
  // folder, an empty name, a control character and a colon.
  for (std::u16string name : {u"../escape.hex", u"a/b.hex", u"a\\b.hex", u"..", u"", u"tab\t.hex", u"x:y.hex"}) {
    EXPECT_FALSE(SaveMacroFile(list, name, true, u"\\", 224, 16)) << std::string(name.begin(), name.end());
  }
  EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "escape.hex"));
  // The folder argument is checked as well, so a good file name does not make up for a folder that
  // climbs out of the data root.
  EXPECT_FALSE(SaveMacroFile(list, u"x.hex", true, u"\\..\\", 224, 16));
  // A null list fails, unlike an empty one, and must not create the file either.
  EXPECT_FALSE(SaveMacroFile(nullptr, u"x.hex", true, u"\\", 224, 16));
  EXPECT_FALSE(std::filesystem::exists(dataRoot_ / "x.hex"));
  // The folder does not exist: nothing can be written and the caller learns it.
  EXPECT_FALSE(SaveMacroFile(list, u"x.hex", true, u"\\NoSuchFolder\\", 224, 16));
}

TEST_F(MacroFileTest, SaveReplacesAFileWholeAndLeavesNoTemporaryFiles) {
  std::filesystem::create_directories(dataRoot_);
  // The old file is ten times as long as the new 240-byte record, so writing over it without
  // cutting it would leave a tail of 0x77.
  WriteFile(dataRoot_ / "MacroMouseT402Data.hex", std::vector<uint8_t>(2400, 0x77));
  MacroList list{MakeMacroItem(u"A", {})};
  ASSERT_TRUE(SaveMacroFile(list, u"MacroMouseT402Data.hex", true, u"\\", 224, 16));
  EXPECT_EQ(ReadFile(dataRoot_ / "MacroMouseT402Data.hex"), Concat(Bytes({0, 'A'}), Zeros(238)));
  // Counting the folder's entries catches a leftover temporary file whatever its name is.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataRoot_), std::filesystem::directory_iterator()), 1);
}

TEST_F(MacroFileTest, ExportWritesExactlyOneRecordAtTheChosenPath) {
  MacroItem item;
  item.name = u"Fire";
  item.data = Bytes({0x01, 0x04, 0xFD, 0x00, 0xFC, 0x1F});
  const auto path = root_ / "chosen" / "fire.hex";
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(ExportMacroItem(&item, 224, 32, U16(path)));
  // The name takes 8 bytes and 24 zeros to fill 32; the six data bytes follow, and the resize pads
  // the data field to reach 32 + 224 = 256.
  auto expected = Concat(Concat(Bytes({0, 'F', 0, 'i', 0, 'r', 0, 'e'}), Zeros(24)), item.data);
  expected.resize(256, 0);
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_FALSE(ExportMacroItem(nullptr, 224, 32, U16(root_ / "chosen" / "none.hex")));
  EXPECT_FALSE(std::filesystem::exists(root_ / "chosen" / "none.hex"));
}

TEST_F(MacroFileTest, ImportTakesTheFirstRecordOnly) {
  const auto path = root_ / "import.hex";
  // Both records are exactly 240 bytes long. The 0x09 after the end marker lets the test see that
  // the import trims the data to four bytes.
  auto first = Concat(Concat(Bytes({0, 'X'}), Zeros(14)), Concat(Bytes({0x82, 0x04, 0xFC, 0x00, 0x09}), Zeros(219)));
  auto second = Concat(Concat(Bytes({0, 'Y'}), Zeros(14)), Zeros(224));
  WriteFile(path, Concat(first, second));
  MacroList list{MakeMacroItem(u"old", {})};
  // The import appends, so the item already in the list keeps its place at index 0.
  ASSERT_TRUE(ImportMacroItem(U16(path), list, 224, 16, 1));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->name, u"X");
  EXPECT_EQ(list[1]->data, Bytes({0x82, 0x04, 0xFC, 0x00}));
}

TEST_F(MacroFileTest, ImportOfAShortOrMissingFileAppendsNothing) {
  const auto path = root_ / "short.hex";
  // 239 bytes is one short of a whole record of 16 + 224, and a partial record must not be
  // imported.
  WriteFile(path, std::vector<uint8_t>(239, 0x41));
  MacroList list;
  EXPECT_FALSE(ImportMacroItem(U16(path), list, 224, 16, 1));
  EXPECT_FALSE(ImportMacroItem(U16(root_ / "missing.hex"), list, 224, 16, 1));
  EXPECT_FALSE(ImportMacroItem(U16(root_), list, 224, 16, 1));  // a folder
  EXPECT_TRUE(list.empty());
}

TEST_F(MacroFileTest, ImportNamesAnUnnamedRecordWithABlankAndTrimsByMode) {
  const auto path = root_ / "unnamed.hex";
  // Data: R8X header (length byte 3), terminator at 5, then noise.
  auto data = Bytes({0x01, 0x03, 0xFD, 0x00, 0xFC, 0x00, 0x55, 0x55});
  data.resize(224, 0x66);
  WriteFile(path, Concat(Zeros(32), data));
  struct Case {
    int mode;
    size_t kept;
  };
  // Mode 0 goes by the length byte, 3 + 2 = 5. Modes 1 and 3 walk to the end marker at index 5 and
  // keep it, giving 6. Mode 5 leaves all 224 bytes.
  for (Case c : {Case{0, 5}, Case{1, 6}, Case{3, 6}, Case{5, 224}}) {
    MacroList list;
    ASSERT_TRUE(ImportMacroItem(U16(path), list, 224, 32, c.mode));
    ASSERT_EQ(list.size(), 1u);
    // An unnamed record is imported under a blank name here, whereas DecodeMacroRecords skips such
    // a record.
    EXPECT_EQ(list[0]->name, u" ");
    EXPECT_EQ(list[0]->data.size(), c.kept) << "mode " << c.mode;
  }
}

TEST(MacroNames, TestsAreExact) {
  MacroFolderStore store;
  store[u"Default.hex"] = {MakeMacroItem(u"Reload", {})};
  store[u"default.hex"] = {};
  // Store keys carry the .hex extension but the name asked for does not, so "Default" matches and
  // "Default.hex" fails. Case counts too: the two keys above are separate files.
  EXPECT_TRUE(IsMacroFileNameInStore(u"Default", store));
  EXPECT_FALSE(IsMacroFileNameInStore(u"DEFAULT", store));
  EXPECT_FALSE(IsMacroFileNameInStore(u"Default.hex", store));
  EXPECT_TRUE(IsMacroNameInStore(u"Reload", store));
  EXPECT_FALSE(IsMacroNameInStore(u"reload", store));
  // The null entry makes the failing search below pass over an empty slot without reading a name
  // from it.
  MacroList list{MakeMacroItem(u"A b", {}), nullptr};
  EXPECT_TRUE(IsMacroNameInList(u"A b", list));
  EXPECT_FALSE(IsMacroNameInList(u"A  b", list));
}

TEST(MacroFormats, RecordSizesOfEveryModel) {
  struct Case {
    DeviceModel model;
    size_t name, data;
    int importMode;
  };
  // The mode follows the model's data layout: 0 trims by length byte, 1 and 3 trim at the end
  // marker, and 5 keeps the whole field, as the import test above shows.
  const Case cases[] = {{DeviceModel::K27, 32, 144, 5},         {DeviceModel::R8X, 32, 224, 0},
                        {DeviceModel::R8X_Driver, 32, 2016, 5}, {DeviceModel::T402, 16, 224, 1},
                        {DeviceModel::T417, 16, 224, 1},        {DeviceModel::T530, 16, 488, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(MacroFormatOf(c.model).nameLen, c.name);
    EXPECT_EQ(MacroFormatOf(c.model).dataLen, c.data);
    EXPECT_EQ(ImportTrimModeOf(c.model), c.importMode);
  }
}

}  // namespace
