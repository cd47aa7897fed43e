/*
 * Finds the mouse among the HID interfaces and carries its commands and data in 8-byte feature
 * reports. A block transfer starts with a command naming address and length, then moves the data
 * in 7-byte chunks. Replies and sent chunks share one reply buffer, so its content lasts only
 * until the next chunk in either direction. FindDevice has to succeed before a transfer can, and
 * Identify has to succeed before the layout flag reflects the connected mouse.
 */
#include "devicelib/transport.h"

#include <algorithm>
#include <cstring>

#include "devicelib/memory_map.h"

namespace t402 {

using platform::hid::Status;

namespace {
// Interfaces the search looks at, as the mouse's driver numbers them.
constexpr size_t kMaxInterfaces = 128;
}  // namespace

bool Transport::FindDevice(uint16_t vendorId, uint16_t productId) {
  Close();
  std::vector<platform::hid::DeviceInfo> interfaces = platform::hid::Enumerate();
  if (interfaces.size() > kMaxInterfaces) interfaces.resize(kMaxInterfaces);
  for (const auto& info : interfaces) {
    // An interface whose path cannot be read is passed over; the search goes on.
    if (info.path.empty()) continue;
    if (info.featureReportLength != kReportLength || info.vendorId != vendorId || info.productId != productId) {
      continue;
    }
    std::shared_ptr<platform::hid::Device> feature = platform::hid::Open(info.path);
    // An interface that does not open is passed over, so a later match can still be used.
    if (!feature) continue;
    feature_ = std::move(feature);
    // Only the feature handle decides success. Without an input handle the search still returns
    // true, and the input report length is 0.
    input_ = platform::hid::Open(info.path);
    inputLength_ = input_ ? input_->Info().inputReportLength : 0;
    return true;
  }
  return false;
}

void Transport::Close() {
  // InputHandle() gives out shared ownership, so a reader may keep the device alive after the
  // reset below; the cancel reaches it through the shared object.
  if (input_) input_->Cancel();
  input_.reset();
  feature_.reset();
  inputLength_ = 0;
}

Result Transport::Set(const uint8_t* report) {
  if (!feature_) return kNoHandle;
  return feature_->SetFeature(report, kReportLength) == Status::Ok ? kOk : kHidFailure;
}

Result Transport::SendCommand(uint8_t code, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5, uint8_t p6) {
  const uint8_t report[kReportLength] = {kCommandReport, code, p1, p2, p3, p4, p5, p6};
  return Set(report);
}

Result Transport::WriteBytes(int address, uint8_t d0, uint8_t d1, uint8_t d2, int count) {
  return SendCommand(kWriteBytes, 0x00, static_cast<uint8_t>(address), d0, d1, d2, static_cast<uint8_t>(count));
}

Result Transport::WriteRegister(uint16_t reg, uint8_t value) {
  return SendCommand(kRegisterWrite, static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg & 0xFF), value);
}

Result Transport::ReadReply() {
  if (!feature_) return kNoHandle;
  uint8_t report[kReportLength] = {kDataReport};
  if (feature_->GetFeature(report, kReportLength) != Status::Ok) return kHidFailure;
  std::memcpy(reply_, report + 1, kChunkLength);
  return kOk;
}

Result Transport::SendChunk(const uint8_t* chunk) {
  uint8_t report[kReportLength] = {kDataReport};
  std::memcpy(report + 1, chunk, kChunkLength);
  // The copy is made before sending, so Reply() shows this chunk even when the send fails.
  std::memcpy(reply_, chunk, kChunkLength);
  return Set(report);
}

Result Transport::ReadReplies(int length, uint8_t* destination) {
  Result result = kOk;
  int chunks = ChunkCount(length);
  for (int i = 0; i < chunks; ++i) {
    Result r = ReadReply();
    // The first failure is the one reported, and later good replies do not clear it. The
    // destination is meaningful only when the result is kOk.
    if (r != kOk && result == kOk) result = r;
    // The last chunk may be short: 16 bytes take three replies, of which 7, 7 and 2 bytes are
    // copied.
    int n = std::min(kChunkLength, length - i * kChunkLength);
    std::memcpy(destination + i * kChunkLength, reply_, static_cast<size_t>(n));
  }
  return result;
}

Result Transport::BlockRead(int address, int length, uint8_t* destination) {
  // Address and length go out high byte first: address 470 is sent as 0x01 0xD6.
  Result r = SendCommand(kBlockRead, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                         static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF));
  if (r != kOk) return r;
  return ReadReplies(length, destination);
}

Result Transport::BlockWrite(int address, int length, const uint8_t* source) {
  uint8_t chunk[kChunkLength];
  // The 0xFF padding shows only in a write shorter than 7 bytes. In a longer one, the tail of a
  // short last chunk keeps bytes of the chunk before it.
  std::memset(chunk, 0xFF, sizeof chunk);
  Result r = SendCommand(kBlockWrite, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                         static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF));
  if (r != kOk) return r;
  int chunks = ChunkCount(length);
  for (int i = 0; i < chunks; ++i) {
    int n = std::min(kChunkLength, length - i * kChunkLength);
    std::memcpy(chunk, source + i * kChunkLength, static_cast<size_t>(n));
    r = SendChunk(chunk);
    // A missing handle is not retried, since sending again cannot bring it back. Other failures
    // allow six sends in all.
    for (int resend = 0; r != kOk && r != kNoHandle && resend < kChunkResends; ++resend) r = SendChunk(chunk);
    // The mouse counts the chunks it got; sending later ones after a lost chunk would put them
    // at the wrong addresses.
    if (r != kOk) return r;
  }
  return kOk;
}

Result Transport::ReadBack(int address, int length, uint8_t* destination) {
  // The minimum keeps the fill inside a destination shorter than 4 bytes.
  std::memset(destination, 0xFF, static_cast<size_t>(std::min(length, 4)));
  std::memset(reply_, 0xFF, sizeof reply_);
  if (!feature_) return kNoHandle;
  if (SendCommand(kReadBack, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), 0x00,
                  static_cast<uint8_t>(length)) != kOk) {
    return kHidFailure;
  }
  return ReadReplies(length, destination);
}

Result Transport::Identify() {
  Result r = SendCommand(kIdentify);
  if (r != kOk) return r;
  // A failed reply leaves an older reply in the buffer; it identifies nothing.
  r = ReadReply();
  if (r != kOk) return r;
  std::optional<bool> layout = LayoutFromIdentify(reply_[0], reply_[1]);
  if (!layout) return kHidFailure;
  // Reached only with a recognised reply, so a failed identification leaves the previous layout in
  // place.
  newLayout_ = *layout;
  return r;
}

}  // namespace t402
