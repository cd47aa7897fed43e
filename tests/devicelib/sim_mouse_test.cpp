// The simulated T402 mouse through the HID layer: its protocol, memory, buttons, restart, faults.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/clock.h"
#include "platform/hid.h"
#include "platform/simbus.h"
#include "productline/device_ids.h"
#include "sim/t402/mouse.h"

namespace {

using platform::hid::Status;
using sim::t402::Layout;
using sim::t402::T402Mouse;

// The sum wraps at 256 before the XOR: bytes 0x10 and 0xFF add up to 0x0F and give 0x55, and a
// range of zeros gives 0x5A.
uint8_t Sum5A(const uint8_t* d, int n) {
  uint8_t s = 0;
  for (int i = 0; i < n; ++i) s = static_cast<uint8_t>(s + d[i]);
  return static_cast<uint8_t>(s ^ 0x5A);
}

class SimT402Test : public ::testing::Test {
 protected:
  void SetUp() override {
    mouse_ = std::make_shared<T402Mouse>();
    path_ = platform::simbus::Plug(mouse_);
    handle_ = platform::hid::Open(path_);
    ASSERT_NE(handle_, nullptr);
  }
  // The bus outlives a single test, so it is emptied here; the restart test counts on finding
  // exactly one device on it.
  void TearDown() override { platform::simbus::UnplugAll(); }

  Status Set(std::array<uint8_t, 8> r) { return handle_->SetFeature(r.data(), 8); }
  // The first byte must name the report before the call, hence the preset 0x41 with the rest zero.
  // A failed read is recorded as a test failure here, so tests that expect one call GetFeature
  // themselves.
  std::array<uint8_t, 8> Get() {
    std::array<uint8_t, 8> r{0x41};
    EXPECT_EQ(handle_->GetFeature(r.data(), 8), Status::Ok);
    return r;
  }

  // Members are destroyed in reverse order, so the handle goes first, then the mouse, and the
  // virtual clock last.
  platform::ScopedVirtualClock clock_;
  std::shared_ptr<T402Mouse> mouse_;
  std::string path_;
  std::unique_ptr<platform::hid::Device> handle_;
};

TEST(SimT402Images, DefaultImagesAreValidForTheirLayouts) {
  for (Layout layout : {Layout::New, Layout::Old}) {
    auto m = sim::t402::DefaultImage(layout);
    EXPECT_EQ(m[0] << 8 | m[1], productline::kMakerVendorId);
    EXPECT_EQ(m[2] << 8 | m[3], productline::kT402ProductId);
    // Each checksum sits directly behind the bytes it covers: bytes 0 to 162 are summed into 163,
    // 164 to 190 into 191, 192 to 239 into 240. Only the old layout has a further block, 290 to
    // 337, with its sum in 338.
    EXPECT_EQ(m[163], Sum5A(m.data(), 163));
    EXPECT_EQ(m[191], Sum5A(m.data() + 164, 27));
    EXPECT_EQ(m[240], Sum5A(m.data() + 192, 48));
    EXPECT_EQ(m[289], Sum5A(m.data() + 241, 48));
    if (layout == Layout::Old) {
      EXPECT_EQ(m[338], Sum5A(m.data() + 290, 48));
    }
    EXPECT_EQ(m[1023], Sum5A(m.data() + 1016, 7));
    // The byte holds a count less one, so the stored value has to be 3 to 5.
    EXPECT_GE(m[43] + 1, 4);
    EXPECT_LE(m[43] + 1, 6);
  }
  for (int n = 1; n <= 3; ++n) {
    auto m = sim::t402::FactoryProfileImage(n);
    EXPECT_EQ(m[163], Sum5A(m.data(), 163));
    EXPECT_EQ(m[191], Sum5A(m.data() + 164, 27));
    EXPECT_EQ(m[165], n);
    auto old = sim::t402::FactoryProfileImage(n, Layout::Old);
    EXPECT_EQ(old[163], Sum5A(old.data(), 163));
    EXPECT_EQ(old[191], Sum5A(old.data() + 164, 27));
    EXPECT_EQ(old[338], Sum5A(old.data() + 290, 48));
    EXPECT_EQ(old[165], 0x81 + n);  // the old layout's breath-mode byte
  }
  EXPECT_EQ(sim::t402::FactoryProfileFileName(2), "VTRQT402BData_Cfg2.bin");
  EXPECT_EQ(sim::t402::FactoryProfileFileName(2, Layout::Old), "VTRQT402BData_OldLayout_Cfg2.bin");
}

TEST_F(SimT402Test, BlockWriteStoresChunksAsReceivedAndBlockReadAnswers) {
  // Address and length are sent high byte first: 0x044C is 1100. A chunk carries seven data bytes
  // after its report number, so nine bytes take two chunks. The filler from 0xAA on must not be
  // stored, which the zero at 1109 shows.
  ASSERT_EQ(Set({0x40, 0x07, 0x04, 0x4C, 0x00, 0x09, 0, 0}), Status::Ok);  // 9 bytes at 1100
  ASSERT_EQ(Set({0x41, 1, 2, 3, 4, 5, 6, 7}), Status::Ok);
  ASSERT_EQ(Set({0x41, 8, 9, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}), Status::Ok);
  EXPECT_EQ(mouse_->Bytes(1100, 10), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));

  ASSERT_EQ(Set({0x40, 0x09, 0x04, 0x4E, 0x00, 0x08, 0, 0}), Status::Ok);  // 8 bytes at 1102
  EXPECT_EQ(Get(), (std::array<uint8_t, 8>{0x41, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Get()[1], 0);
  auto e = mouse_->Errors();
  EXPECT_EQ(e.replyWithoutTransfer + e.chunkWithoutTransfer + e.commandDuringTransfer, 0);
  // Three reports for the write, one read command and two replies.
  EXPECT_EQ(mouse_->LogSize(), 6u);
}

TEST_F(SimT402Test, SingleWritesKeepBlockChecksumsAndRegistersAreKept) {
  // The test sends only the data byte, never a checksum. Address 43 lies in the block summed at
  // 163 and address 166 in the one summed at 191, so the mouse has to renew both sums itself.
  ASSERT_EQ(Set({0x40, 0x05, 0x00, 43, 3, 0, 0, 1}), Status::Ok);
  ASSERT_EQ(Set({0x40, 0x05, 0x00, 166, 0, 0, 0, 1}), Status::Ok);
  auto m = mouse_->MemoryImage();
  EXPECT_EQ(m[43], 3);
  EXPECT_EQ(m[163], Sum5A(m.data(), 163));
  EXPECT_EQ(m[191], Sum5A(m.data() + 164, 27));
  ASSERT_EQ(Set({0x40, 0x01, 0x06, 0x92, 0x80, 0, 0, 0}), Status::Ok);
  EXPECT_EQ(mouse_->Registers().at(0x0692), 0x80);
}

TEST_F(SimT402Test, ProtocolErrorsAreCounted) {
  Set({0x41, 1, 2, 3, 4, 5, 6, 7});                 // chunk with no transfer
  // Fourteen bytes need two chunks and none is sent, so this transfer is still open when the next
  // command arrives.
  Set({0x40, 0x07, 0x00, 0x00, 0x00, 0x0E, 0, 0});  // 14 bytes expected
  Set({0x40, 0x0D, 0, 0, 0, 0, 0, 0});              // command in the middle
  Get();                                            // the identify reply
  Get();                                            // nothing due
  // Only the first byte fits, at 2047; it is stored even though the second one is counted as an
  // error.
  Set({0x40, 0x07, 0x07, 0xFF, 0x00, 0x02, 0, 0});  // 2047 + 2 bytes
  Set({0x41, 1, 2, 0, 0, 0, 0, 0});
  // 0x07FE is 2046, so seven bytes would run to 2052. The error is counted on the command itself,
  // as no reply is fetched afterwards.
  Set({0x40, 0x09, 0x07, 0xFE, 0x00, 0x07, 0, 0});  // read past the end
  auto e = mouse_->Errors();
  EXPECT_EQ(e.chunkWithoutTransfer, 1);
  EXPECT_EQ(e.commandDuringTransfer, 1);
  EXPECT_EQ(e.replyWithoutTransfer, 1);
  EXPECT_EQ(e.writePastMemory, 1);
  EXPECT_EQ(e.readPastMemory, 1);
  EXPECT_EQ(mouse_->Byte(2047), 1);
}

TEST_F(SimT402Test, ButtonsChangeTheMemoryAndSendTheEventReport) {
  mouse_->PressDpiButton();
  mouse_->PressProfileButton();
  std::array<uint8_t, 8> r{};
  size_t n = 0;
  // Both presses are already queued, so a wait of 0 is enough, and the reports come out in the
  // order of the presses. Byte 1 tells stage (0x02) from profile (0x01) and byte 2 holds the new
  // 0-based value.
  ASSERT_EQ(handle_->ReadInput(r.data(), r.size(), &n, 0), Status::Ok);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(r, (std::array<uint8_t, 8>{0x42, 0x02, 2, 0x00, 0, 0, 0, 0}));
  ASSERT_EQ(handle_->ReadInput(r.data(), r.size(), &n, 0), Status::Ok);
  EXPECT_EQ(r[1], 0x01);
  EXPECT_EQ(r[2], 1);
  auto m = mouse_->MemoryImage();
  EXPECT_EQ(m[166], 2);
  EXPECT_EQ(m[164] & 0x0F, 1);
  EXPECT_EQ(m[191], Sum5A(m.data() + 164, 27));
  // Six stages in use: the stage wraps; two profiles on the new layout.
  for (int i = 0; i < 4; ++i) mouse_->PressDpiButton();
  mouse_->PressProfileButton();
  // From stage 2 the four presses go through 3, 4 and 5 to 0, and the second profile press goes
  // from 1 back to 0.
  EXPECT_EQ(mouse_->Byte(166), 0);
  EXPECT_EQ(mouse_->Byte(164) & 0x0F, 0);
}

TEST_F(SimT402Test, RestartLeavesTheBusAndComesBackInVirtualTime) {
  mouse_->SetRestartDelayMs(2000);
  ASSERT_EQ(Set({0x40, 0x0E, 0, 0, 0, 0, 0, 0}), Status::Ok);
  EXPECT_EQ(mouse_->RestartCount(), 1);
  EXPECT_EQ(Set({0x40, 0x0D, 0, 0, 0, 0, 0, 0}), Status::Closed);
  EXPECT_TRUE(platform::hid::Enumerate().empty());
  platform::SleepMs(1999);
  EXPECT_TRUE(platform::hid::Enumerate().empty());
  platform::SleepMs(1);
  auto list = platform::hid::Enumerate();
  ASSERT_EQ(list.size(), 1u);
  // The mouse returns under a new path, so a client has to enumerate again instead of reusing the
  // old one.
  EXPECT_NE(list[0].path, path_);
  EXPECT_EQ(mouse_->BusPath(), list[0].path);
  // The old handle stays dead; a new one works.
  EXPECT_EQ(Set({0x40, 0x0D, 0, 0, 0, 0, 0, 0}), Status::Closed);
  auto fresh = platform::hid::Open(list[0].path);
  ASSERT_NE(fresh, nullptr);

  // A negative delay means that the mouse never returns: no return is left pending, however far
  // the clock moves.
  mouse_->SetRestartDelayMs(-1);
  std::array<uint8_t, 8> restart{0x40, 0x0E};
  ASSERT_EQ(fresh->SetFeature(restart.data(), 8), Status::Ok);
  platform::SleepMs(100000);
  EXPECT_TRUE(platform::hid::Enumerate().empty());
  EXPECT_EQ(platform::simbus::PendingReturns(), 0u);
}

TEST_F(SimT402Test, InjectedFaultsFailReportsAndUnplug) {
  // The first number is how many reports still pass, the second how many fail after that.
  mouse_->FailReports(1, 2);
  EXPECT_EQ(Set({0x40, 0x05, 0x00, 10, 1, 0, 0, 1}), Status::Ok);
  EXPECT_EQ(Set({0x40, 0x05, 0x00, 11, 1, 0, 0, 1}), Status::Failed);
  EXPECT_EQ(Set({0x40, 0x05, 0x00, 12, 1, 0, 0, 1}), Status::Failed);
  EXPECT_EQ(Set({0x40, 0x05, 0x00, 13, 1, 0, 0, 1}), Status::Ok);
  EXPECT_EQ(mouse_->Bytes(10, 4), (std::vector<uint8_t>{1, 0, 0, 1}));  // failed ones had no effect
  auto log = mouse_->Log();
  // Failed reports are logged too, marked as not ok, so the log shows what the host tried to send.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_FALSE(log[1].ok);
  EXPECT_EQ(log[1].bytes[3], 11);

  // Every third report from now: the third and the sixth.
  std::vector<uint8_t> expected = mouse_->Bytes(20, 6);
  // Offsets 2 and 5 belong to the failing reports and keep whatever the image held there.
  for (int i : {0, 1, 3, 4}) expected[static_cast<size_t>(i)] = 1;
  mouse_->FailEvery(3);
  std::vector<Status> every;
  for (uint8_t i = 0; i < 6; ++i) every.push_back(Set({0x40, 0x05, 0x00, static_cast<uint8_t>(20 + i), 1, 0, 0, 1}));
  EXPECT_EQ(every,
            (std::vector<Status>{Status::Ok, Status::Ok, Status::Failed, Status::Ok, Status::Ok, Status::Failed}));
  EXPECT_EQ(mouse_->Bytes(20, 6), expected);
  mouse_->FailEvery(0);
  EXPECT_EQ(Set({0x40, 0x05, 0x00, 22, 1, 0, 0, 1}), Status::Ok);

  mouse_->UnplugAtReport(1);
  // This read leaves a reply due, so the failure that follows comes from the unplugging and not
  // from a missing transfer. Only the report that hits the unplugging gives Failed; later ones
  // give Closed.
  EXPECT_EQ(Set({0x40, 0x09, 0x00, 0x00, 0x00, 0x0E, 0, 0}), Status::Ok);
  std::array<uint8_t, 8> r{0x41};
  EXPECT_EQ(handle_->GetFeature(r.data(), 8), Status::Failed);
  EXPECT_EQ(handle_->GetFeature(r.data(), 8), Status::Closed);
  EXPECT_TRUE(platform::simbus::Devices().empty());
}

}  // namespace
