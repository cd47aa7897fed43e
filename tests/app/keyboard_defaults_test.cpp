// The keyboard's default key maps from the program folder's defaults image.

#include <gtest/gtest.h>

#include "app/keys/key_data.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app_test_support.h"

namespace {

using apptest::WriteFile;

// Builds a defaults image with known bytes, lets the DataFileManager singleton load it from the
// program folder, and compares the key map stores with the image. The number of keys comes either
// from the call or from a key count source, which a test must set before it uses the loaders that
// take no count.
class KeyboardDefaultsTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    image_.assign(2048, 0);
    for (size_t i = 0; i < 216; ++i) {
      // Each profile has a 216-byte block, at 0x50 and at 0x130. The two patterns differ, so
      // reading the wrong block is noticed.
      image_[0x50 + i] = static_cast<uint8_t>(0x04 + i % 20);
      image_[0x130 + i] = static_cast<uint8_t>(0x1E + i % 9);
    }
    // Must come after the loop above, whose pattern also covers these bytes. The FN codes start
    // 184 bytes into each block: 0x50 + 184 = 0x108 and 0x130 + 184 = 0x1E8.
    for (size_t j = 0; j < 12; ++j) {
      image_[0x108 + j] = static_cast<uint8_t>(0x3A + j);
      image_[0x1E8 + j] = static_cast<uint8_t>(0x68 + j);
    }
  }
  void TearDown() override {
    // The manager outlives the test, so a source left here would give later tests a key count.
    DataFileManager::GetInstance()->SetKeyCountSource({});
    AppTest::TearDown();
  }
  std::vector<uint8_t> image_;
};

TEST_F(KeyboardDefaultsTest, KeyMapsComeFromTheImagesProfileBlocks) {
  WriteFile(programFolder_ / "DefaultData_1.bin", image_);
  DataFileManager::GetInstance()->SetKeyCountSource([] { return std::optional<int>(104); });
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeysProfile0());
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeysProfile1());
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultFnKeys());
  const KeyMap keys0 = KeyMapProfile0.Copy();
  ASSERT_EQ(keys0.size(), 104u);
  // The names count in hexadecimal from 0, so the last of 104 keys is KB_67.
  EXPECT_EQ(keys0.count(u"KB_67"), 1u);
  EXPECT_EQ(keys0.count(u"KB_68"), 0u);
  for (int i = 0; i < 104; ++i) {
    const KeyData& k = *keys0.at(KeyboardKeyName(i));
    EXPECT_EQ(k.defaultCode, image_[0x50 + static_cast<size_t>(i)]);
    EXPECT_EQ(k.currentCode, k.defaultCode);
    EXPECT_EQ(k.type, 0);
  }
  EXPECT_EQ(keys0.at(u"KB_00")->text, u"A");
  EXPECT_EQ(keys0.at(u"KB_00")->defaultText, u"A");
  // Byte 2 of the second block is 0x1E + 2 = 0x20.
  EXPECT_EQ(KeyMapProfile1.Copy().at(u"KB_02")->currentCode, 0x20);
  const KeyMap fn0 = FnKeyMapProfile0.Copy();
  const KeyMap fn1 = FnKeyMapProfile1.Copy();
  ASSERT_EQ(fn0.size(), 12u);
  EXPECT_EQ(fn0.at(u"FN_1")->text, u"F1");
  EXPECT_EQ(fn0.at(u"FN_12")->currentCode, 0x45);
  // The twelfth FN code of the second block is 0x68 + 11 = 0x73, which is F24.
  EXPECT_EQ(fn1.at(u"FN_12")->text, u"F24");
}

TEST_F(KeyboardDefaultsTest, LoadingTwiceKeepsOneRecordPerKey) {
  WriteFile(programFolder_ / "DefaultData_1.bin", image_);
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeys(0, 10));
  KeyDataPtr first = KeyMapProfile0.Copy().at(u"KB_05");
  // Spoils the loaded record, so the second load has to restore the code and not merely keep the
  // entry it finds.
  first->currentCode = 0x99;
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeys(0, 10));
  EXPECT_EQ(KeyMapProfile0.Copy().size(), 10u);
  EXPECT_EQ(KeyMapProfile0.Copy().at(u"KB_05")->currentCode, image_[0x55]);
}

TEST_F(KeyboardDefaultsTest, TheKeyCountStopsAtTheKeyArea) {
  WriteFile(programFolder_ / "DefaultData_1.bin", image_);
  // Only 152 bytes of a block are key codes; a larger count would turn combination bytes into
  // keys.
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeys(1, 400));
  EXPECT_EQ(KeyMapProfile1.Copy().size(), 152u);
}

TEST_F(KeyboardDefaultsTest, AShortImageGivesZerosAndAMissingOneNothing) {
  // The cut image ends after offset 0x51, so KB_01 is the last key with a byte and KB_02 reads as
  // 0 with no name.
  WriteFile(programFolder_ / "DefaultData_1.bin", std::vector<uint8_t>(image_.begin(), image_.begin() + 0x52));
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeys(0, 4));
  EXPECT_EQ(KeyMapProfile0.Copy().at(u"KB_01")->currentCode, image_[0x51]);
  EXPECT_EQ(KeyMapProfile0.Copy().at(u"KB_02")->currentCode, 0);
  EXPECT_EQ(KeyMapProfile0.Copy().at(u"KB_02")->text, u"");

  std::filesystem::remove(programFolder_ / "DefaultData_1.bin");
  // Empties the map first, so that entries from the successful load cannot hide what the failed
  // one does.
  KeyMapProfile0.Set({});
  EXPECT_FALSE(DataFileManager::GetInstance()->LoadDefaultKeys(0, 4));
  EXPECT_FALSE(DataFileManager::GetInstance()->LoadDefaultFnKeys());
  EXPECT_TRUE(KeyMapProfile0.Copy().empty());
}

TEST_F(KeyboardDefaultsTest, NoKeyContainerNoKeys) {
  WriteFile(programFolder_ / "DefaultData_1.bin", image_);
  // No source is set at this point; the one set next gives no count. Both must fail even though
  // the image is there.
  EXPECT_FALSE(DataFileManager::GetInstance()->LoadDefaultKeysProfile0());
  DataFileManager::GetInstance()->SetKeyCountSource([] { return std::optional<int>(); });
  EXPECT_FALSE(DataFileManager::GetInstance()->LoadDefaultKeysProfile1());
  EXPECT_TRUE(KeyMapProfile1.Copy().empty());
}

TEST_F(KeyboardDefaultsTest, TheDefaultsAreNotReadFromTheWorkingFolder) {
  const auto saved = std::filesystem::current_path();
  const auto working = root_ / "working";
  WriteFile(working / "DefaultData_1.bin", image_);
  // The working folder belongs to the whole process. The check is an EXPECT, so the old folder is
  // restored even when it fails.
  std::filesystem::current_path(working);
  EXPECT_FALSE(DataFileManager::GetInstance()->LoadDefaultKeys(0, 4));
  std::filesystem::current_path(saved);
}

}  // namespace
