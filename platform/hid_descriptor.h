#pragma once
// Report lengths from a HID report descriptor. A length counts the report-id byte, also for a
// device whose reports carry no id (the byte is then 0 on the wire of other platforms), so that
// a report of 7 data bytes has length 8 whether or not the descriptor declares report ids.

#include <cstddef>
#include <cstdint>

namespace platform::hid {

struct ReportLengths {
  int input = 0;    // largest input report, 0 when there is none
  int output = 0;   // largest output report, 0 when there is none
  int feature = 0;  // largest feature report, 0 when there is none
};

// Parses `size` bytes of `descriptor`. Bits of the main items are summed per report id and kind;
// a truncated or malformed item ends the parse with what was counted so far.
ReportLengths ParseReportDescriptor(const uint8_t* descriptor, size_t size);

}  // namespace platform::hid
