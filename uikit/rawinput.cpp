#include "uikit/rawinput.h"

namespace uikit {

namespace {
RawInputHook& Hook() {
  static RawInputHook hook;
  return hook;
}
}  // namespace

void SetRawInputHook(RawInputHook hook) { Hook() = std::move(hook); }

bool DispatchRawInput(const RawInputEvent& event) {
  RawInputHook hook = Hook();
  return hook ? hook(event) : false;
}

}  // namespace uikit
