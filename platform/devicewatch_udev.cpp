#include "platform/devicewatch.h"

// Kernel arrival and removal events from a libudev monitor on the hidraw subsystem.
namespace platform::devicewatch {

bool StartKernelMonitor() { return false; }
void StopKernelMonitor() {}

}  // namespace platform::devicewatch
