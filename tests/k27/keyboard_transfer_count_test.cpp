// What the keyboard's write button sends: the parts that differ from what the keyboard holds (as
// last read from it or written to it), the active profile and the reload; a part whose write
// failed goes again at the next write.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "k27_fixture.h"
#include "sim/common/call_log.h"
#include "sim/k27/k27_layout.h"

namespace k27test {
namespace {

namespace layout = sim::k27;
using Names = std::vector<std::string>;

class KeyboardTransferCountTest : public KeyboardPageTest {
 public:
  void SetKey(int profile, const char16_t* key, int code) {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    (profile == 0 ? KeyMapProfile0 : KeyMapProfile1).Lock()->at(key)->currentCode = code;
  }
  // The write as the write button's job runs it: the calls and the keyboard's transfers.
  std::pair<Names, int> Write(bool expectOk = true) {
    sim::ClearCalls();
    const int before = keyboard_->TransferCount();
    EXPECT_EQ(WriteOnJobThread(), expectOk);
    return {CallNames(), keyboard_->TransferCount() - before};
  }
};

TEST_F(KeyboardTransferCountTest, TheWriteSendsOnlyWhatChanged) {
  OpenConnected();
  struct Case {
    const char* what;
    std::function<void(KeyboardTransferCountTest&)> edit;
    Names calls;
  };
  const Names nothing = {"InitMCUDevice", "Device_WriteProFileIndex", "Device_ReloadDevice"};
  const Case cases[] = {
      {"nothing changed", [](auto&) {}, nothing},
      {"a key of profile 1",
       [](auto& t) { t.SetKey(0, u"KB_01", 0x04); },
       {"InitMCUDevice", "Device_WriteProFileData", "Device_WriteProFileIndex", "Device_ReloadDevice"}},
      {"the same key again", [](auto& t) { t.SetKey(0, u"KB_01", 0x04); }, nothing},
      {"a key of profile 2",
       [](auto& t) { t.SetKey(1, u"KB_02", 0x05); },
       {"InitMCUDevice", "Device_WriteProFileData", "Device_WriteProFileIndex", "Device_ReloadDevice"}},
      {"profile 2's lighting",
       [](auto&) {
         DeviceSettings_K27.Lock()->LedBlock1 = {4, 0, 1, 1};
       },
       {"InitMCUDevice", "Device_WriteProFileIndex", "Device_WriteLedData", "Device_ReloadDevice"}},
  };
  for (const Case& c : cases) {
    c.edit(*this);
    const auto [calls, transfers] = Write();
    EXPECT_EQ(calls, c.calls) << c.what;
    // The open makes no transfer; each other call one.
    EXPECT_EQ(transfers, static_cast<int>(c.calls.size()) - 1) << c.what;
  }
  const std::vector<uint8_t> memory = keyboard_->Memory();
  EXPECT_EQ(memory[layout::ProfileTableAddress(0) + 1], 0x04);
  EXPECT_EQ(memory[layout::ProfileTableAddress(1) + 2], 0x05);
  EXPECT_EQ(std::vector<uint8_t>(memory.begin() + layout::LedBlockAddress(1),
                                 memory.begin() + layout::LedBlockAddress(1) + 4),
            (std::vector<uint8_t>{4, 0, 1, 1}));
}

// A table whose write failed is sent again at the next write, though the page's keys did not change
// since; once written it is not.
TEST_F(KeyboardTransferCountTest, ATableWhoseWriteFailedIsSentAgain) {
  OpenConnected();
  SetKey(0, u"KB_01", 0x04);
  keyboard_->FailTransfers(1);  // the table
  Write(false);
  EXPECT_NE(keyboard_->Memory()[layout::ProfileTableAddress(0) + 1], 0x04);
  Pump();
  const auto [calls, transfers] = Write();
  EXPECT_EQ(calls,
            (Names{"InitMCUDevice", "Device_WriteProFileData", "Device_WriteProFileIndex", "Device_ReloadDevice"}));
  EXPECT_EQ(keyboard_->Memory()[layout::ProfileTableAddress(0) + 1], 0x04);
  EXPECT_EQ(Write().first, (Names{"InitMCUDevice", "Device_WriteProFileIndex", "Device_ReloadDevice"}));
}

// After a read (an arrival) the keyboard may hold anything: the next write sends each part that
// differs from what was read, and the macros.
TEST_F(KeyboardTransferCountTest, AReadTellsWhatTheKeyboardHolds) {
  OpenConnected();
  SetKey(0, u"KB_01", 0x04);
  Write();
  // Changed behind the page's back, then read again: the page's key differs from the keyboard's.
  keyboard_->SetByte(layout::ProfileTableAddress(0) + 1, 0x06);
  ASSERT_TRUE(ReadOnJobThread());
  SetKey(0, u"KB_01", 0x04);
  EXPECT_EQ(Write().first,
            (Names{"InitMCUDevice", "Device_WriteProFileData", "Device_WriteProFileIndex", "Device_ReloadDevice"}));
  EXPECT_EQ(keyboard_->Memory()[layout::ProfileTableAddress(0) + 1], 0x04);
}

}  // namespace
}  // namespace k27test
