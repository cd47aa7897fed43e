#pragma once
// A headless host that also keeps the files the program told the kit it could not write (the
// folders that the next file chooser must not open in on their account), in the order told.

#include <vector>

#include "uikit/headless.h"

namespace testsupport {

class NotWrittenRecordingHost : public uikit::HeadlessHost {
 public:
  void FileNotWritten(const uikit::CDuiString& path) override { notWritten.push_back(path); }

  std::vector<uikit::CDuiString> notWritten;
};

}  // namespace testsupport
