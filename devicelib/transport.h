#pragma once
// The T402 wire protocol on the HID layer: 8-byte feature reports, report 0x40 carrying a command
// and report 0x41 carrying 7 data bytes each way. A command and its data chunks or replies make
// one transfer; the caller holds the device object's lock for the whole of it, so that no other
// thread's transfer comes between them.

#include <cstdint>
#include <memory>

#include "platform/hid.h"

namespace t402 {

// Internal results; the exports map them to their return values.
using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kNoHandle = static_cast<Result>(0x80070006u);
inline constexpr Result kHidFailure = static_cast<Result>(0x80004005u);
inline constexpr Result kDamagedData = static_cast<Result>(0x8000FFFFu);

inline constexpr int kReportLength = 8;
inline constexpr int kChunkLength = 7;
inline constexpr uint8_t kCommandReport = 0x40;
inline constexpr uint8_t kDataReport = 0x41;
inline constexpr uint8_t kEventReport = 0x42;

enum Command : uint8_t {
  kRegisterWrite = 0x01,
  kWriteBytes = 0x05,
  kReadBack = 0x06,
  kBlockWrite = 0x07,
  kBlockRead = 0x09,
  kIdentify = 0x0D,
  kRestart = 0x0E,
};

// Resends of a data chunk whose SetFeature failed.
inline constexpr int kChunkResends = 5;

// Number of 7-byte chunks that carry `length` bytes.
inline int ChunkCount(int length) { return length / kChunkLength + (length % kChunkLength ? 1 : 0); }

class Transport {
 public:
  // Closes the handles, then looks for the first interface with these ids whose feature reports
  // are 8 bytes long and opens it twice (feature and input handle). True when found.
  bool FindDevice(uint16_t vendorId, uint16_t productId);
  void Close();

  bool HasFeatureHandle() const { return feature_ != nullptr; }
  std::shared_ptr<platform::hid::Device> InputHandle() const { return input_; }
  int InputReportLength() const { return inputLength_; }
  bool NewLayout() const { return newLayout_; }

  // One 0x40 report: code and six parameter bytes.
  Result SendCommand(uint8_t code, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0, uint8_t p4 = 0, uint8_t p5 = 0,
                     uint8_t p6 = 0);
  // Command 0x05: `count` (1..3) bytes at `address` (0..255).
  Result WriteBytes(int address, uint8_t d0, uint8_t d1, uint8_t d2, int count);
  // Command 0x01.
  Result WriteRegister(uint16_t reg, uint8_t value);
  // One GetFeature of report 0x41; its 7 data bytes go to the reply buffer.
  Result ReadReply();
  // One 0x41 SetFeature; the bytes are kept in the reply buffer as well.
  Result SendChunk(const uint8_t* chunk);
  // Command 0x09 and its replies. Fails when the command or any reply fails; every reply is read
  // even after a failed one, so that the mouse's transfer ends.
  Result BlockRead(int address, int length, uint8_t* destination);
  // Command 0x07 and its chunks; a chunk that fails is sent again up to 5 times. Fails, and stops,
  // when a chunk still fails after its resends.
  Result BlockWrite(int address, int length, const uint8_t* source);
  // Command 0x06 (length 1..255) and its replies; the first 4 destination bytes start as 0xFF.
  Result ReadBack(int address, int length, uint8_t* destination);
  // Command 0x0D and its reply; sets the layout flag. Fails when the reply names no T402 chip.
  Result Identify();
  const uint8_t* Reply() const { return reply_; }

 private:
  Result Set(const uint8_t* report);
  Result ReadReplies(int length, uint8_t* destination);

  std::shared_ptr<platform::hid::Device> feature_;
  std::shared_ptr<platform::hid::Device> input_;
  int inputLength_ = 0;
  uint8_t reply_[kChunkLength] = {};
  bool newLayout_ = false;
};

}  // namespace t402
