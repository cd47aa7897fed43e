/*
 * Walks the descriptor item by item, keeping the current global values in one struct, and adds
 * size times count to a per-report bit total at each input, output or feature item. After the walk
 * the totals become byte lengths, and the largest of each kind is kept. Item order matters: a main
 * item uses the globals in force when it is met.
 */
#include "platform/hid_descriptor.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace platform::hid {
namespace {

// Item types and tags of the short item prefix (HID 1.11, section 6.2.2).
constexpr int kTypeMain = 0;
constexpr int kTypeGlobal = 1;
constexpr int kLongItemPrefix = 0xFE;

constexpr int kMainInput = 0x8;
constexpr int kMainOutput = 0x9;
constexpr int kMainFeature = 0xB;

constexpr int kGlobalReportSize = 0x7;
constexpr int kGlobalReportId = 0x8;
constexpr int kGlobalReportCount = 0x9;
constexpr int kGlobalPush = 0xA;
constexpr int kGlobalPop = 0xB;

struct Globals {
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint32_t reportId = 0;
};

// Little-endian: the bytes 0x34 0x12 give 0x1234, and a size of 0 gives 0.
uint32_t ItemValue(const uint8_t* data, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= static_cast<uint32_t>(data[i]) << (8 * i);
  return v;
}

// Rounds up to whole bytes, then adds the report-id byte: 56 bits give 8, 57 give 9. The cap of
// 1048576 keeps the result within int.
int BytesWithId(uint64_t bits) {
  uint64_t bytes = (bits + 7) / 8 + 1;
  return static_cast<int>(std::min<uint64_t>(bytes, 1u << 20));
}

}  // namespace

ReportLengths ParseReportDescriptor(const uint8_t* descriptor, size_t size) {
  Globals globals;
  std::vector<Globals> stack;
  // Bits per (main item tag, report id).
  std::map<std::pair<int, uint32_t>, uint64_t> bits;

  size_t pos = 0;
  while (pos < size) {
    uint8_t prefix = descriptor[pos];
    if (prefix == kLongItemPrefix) {
      // Long item: prefix, data size, tag, data. Carries nothing we count.
      if (pos + 1 >= size) break;
      size_t length = descriptor[pos + 1];
      if (pos + 3 + length > size) break;
      pos += 3 + length;
      continue;
    }
    int dataSize = prefix & 0x3;
    // Size code 3 means four data bytes; codes 0 to 2 are the count itself.
    if (dataSize == 3) dataSize = 4;
    int type = (prefix >> 2) & 0x3;
    int tag = prefix >> 4;
    if (pos + 1 + static_cast<size_t>(dataSize) > size) break;
    uint32_t value = ItemValue(descriptor + pos + 1, dataSize);
    pos += 1 + static_cast<size_t>(dataSize);

    if (type == kTypeGlobal) {
      switch (tag) {
        case kGlobalReportSize:
          globals.reportSize = value;
          break;
        case kGlobalReportCount:
          globals.reportCount = value;
          break;
        case kGlobalReportId:
          globals.reportId = value;
          break;
        case kGlobalPush:
          stack.push_back(globals);
          break;
        case kGlobalPop:
          // A pop without a matching push leaves the globals unchanged.
          if (!stack.empty()) {
            globals = stack.back();
            stack.pop_back();
          }
          break;
        default:
          break;
      }
    } else if (type == kTypeMain) {
      if (tag == kMainInput || tag == kMainOutput || tag == kMainFeature) {
        // Widened before multiplying, so two 32-bit values cannot wrap; size 8 and count 7 add 56
        // bits.
        bits[{tag, globals.reportId}] += static_cast<uint64_t>(globals.reportSize) * globals.reportCount;
      }
    }
  }

  ReportLengths lengths;
  for (const auto& [key, count] : bits) {
    // An entry of zero bits still gives length 1, the id byte alone.
    int bytes = BytesWithId(count);
    switch (key.first) {
      case kMainInput:
        lengths.input = std::max(lengths.input, bytes);
        break;
      case kMainOutput:
        lengths.output = std::max(lengths.output, bytes);
        break;
      case kMainFeature:
        lengths.feature = std::max(lengths.feature, bytes);
        break;
      default:
        break;
    }
  }
  return lengths;
}

}  // namespace platform::hid
