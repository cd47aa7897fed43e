#pragma once
// Test support for the data layer: a data folder and a program folder of its own for every test,
// clean shared stores, language texts shown as "[id]", and small byte and file helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace apptest {

// Puts every shared store back to its start-up value.
void ResetAllStores();

// Language texts become "[id]" while installed.
void InstallBracketLanguage();

std::vector<uint8_t> Bytes(std::initializer_list<int> values);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Reads after the macro saves already handed to the background writer are written.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
std::u16string U16(const std::filesystem::path& path);

// Every test gets HALBERD_TEST_TMP_DIR/<suite>.<test>/data/Corvane_MacroBin as MacroDataRoot (created) and
// .../program as ProgramFolder (created), clean stores and bracketed language texts.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path root_;
  std::filesystem::path dataRoot_;
  std::filesystem::path programFolder_;
};

}  // namespace apptest
