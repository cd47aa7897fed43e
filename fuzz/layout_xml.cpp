// Layout XML: any text built as a layout (with includes of the scratch folder's files and of
// itself), within the builder's bounds, and the control tree freed again.
#include <memory>
#include <string>

#include "platform/trace.h"
#include "support/fuzz_support.h"
#include "uikit/dialogbuilder.h"
#include "uikit/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = [] {
    uikit::SetResourcePath(platform::FromUtf8(fuzz::Scratch() + "/"));
    fuzz::WriteInput("a.xml", reinterpret_cast<const uint8_t*>("<Button name=\"a\"/>"), 18);
    return true;
  }();
  (void)prepared;
  // The input is also the file "self.xml", so that it can include itself.
  fuzz::WriteInput("self.xml", data, size);
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.empty() || text[0] != '<') text.insert(text.begin(), '<');
  uikit::CDialogBuilder builder;
  std::unique_ptr<uikit::CControlUI> root(builder.Create(platform::FromUtf8(text)));
  return 0;
}
