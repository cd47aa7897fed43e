#pragma once
// For the fuzz targets that run a device library: the stand-in libraries of the build's program
// folder, bound as the program binds them, over simulated devices on the simulated bus, with a
// virtual clock so that no wait of the program or of a restart takes real time. Only the targets
// that include this link the simulated devices (fuzz/CMakeLists.txt).

#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/binding/dll_function_manager.h"
#include "platform/clock.h"
#include "platform/simbus.h"
#include "sim/common/call_log.h"
#include "support/fuzz_support.h"

namespace fuzz {

// The program's binding of the device libraries, loaded once per process from the folder the
// stand-ins are built in. Each call starts an input: the calls the libraries logged for the last
// one are dropped (the log would grow with every input).
inline DLLFunctionManager& Libraries() {
  sim::ClearCalls();
  static DLLFunctionManager* manager = [] {
    Scratch();  // the data and program folders of the process
    static platform::ScopedVirtualClock* clock = new platform::ScopedVirtualClock();
    (void)clock;
    auto* m = new DLLFunctionManager(std::filesystem::path(HALBERD_FUZZ_LIBRARY_DIR));
    m->LoadDeviceLibraries();
    return m;
  }();
  return *manager;
}

// Keeps one simulated device plugged in for the process (plugged again when a restart or a fault
// took it off the bus).
template <class Device>
Device& Plugged(std::shared_ptr<Device> (*make)()) {
  static std::shared_ptr<Device> device = [make] {
    Libraries();
    auto made = make();
    made->SetRestartDurationMs(0);
    made->Plug();
    return made;
  }();
  return *device;
}

}  // namespace fuzz
