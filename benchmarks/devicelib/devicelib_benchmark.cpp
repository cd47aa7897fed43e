// HID transfers and time per T402 operation, against the simulated mouse answering every report
// after a set delay (the argument, in milliseconds). The "reports" counter is the number of
// feature reports one operation exchanges: a full read is 1 command and 293 replies, a CPI value
// change 3 single writes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "productline/device_ids.h"
#include "sim/t402/mouse.h"
#include "t402_api.h"

namespace {

using t402test::Api;
using t402test::T402;

// Runs one benchmark: `operation` must return 0 on success, and the benchmark must be registered
// with an Arg, since the delay comes from state.range(0). Opening and the first full read happen
// before the timed loop, so their cost stays out of the figures.
void RunOperation(benchmark::State& state, const std::function<int(const Api&)>& operation) {
  std::string nodes = std::filesystem::temp_directory_path() / "halberd-benchmark-no-hidraw";
  std::filesystem::create_directories(nodes);
  // Set before the library is initialised, so that its search for hidraw nodes looks in this
  // folder and not among the machine's own devices.
  platform::hid::hidraw::SetDeviceFolder(nodes);
  auto mouse = std::make_shared<sim::t402::T402Mouse>();
  platform::simbus::Plug(mouse);
  const Api& api = T402();
  if (api.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0) != 0 ||
      api.ReadDeviceData_T402(nullptr) != 0) {
    state.SkipWithError("the simulated mouse did not open");
    platform::simbus::UnplugAll();
    return;
  }
  // The delay comes after the opening read, which therefore does not wait for it; clearing the log
  // drops that read's reports from the counter.
  mouse->SetReportDelayMs(static_cast<uint32_t>(state.range(0)));
  mouse->ClearLog();
  for (auto _ : state) {
    if (operation(api) != 0) state.SkipWithError("operation failed");
  }
  // The log covers all iterations, hence the division: 10 full reads log 2940 reports, giving 294.
  state.counters["reports"] =
      benchmark::Counter(static_cast<double>(mouse->LogSize()) / static_cast<double>(state.iterations()));
  platform::simbus::UnplugAll();
  // Initialising again with nothing plugged in makes the library let go of this mouse before the
  // next benchmark plugs its own.
  api.InitMCUDevice_T402(productline::kMakerVendorId, productline::kT402ProductId, 0);
}

void BM_FullRead(benchmark::State& state) {
  RunOperation(state, [](const Api& a) { return a.ReadDeviceData_T402(nullptr); });
}
void BM_CpiValueChange(benchmark::State& state) {
  int value = 0;
  // Cycles through 0 to 15 and back to 0, so consecutive calls never pass the same value.
  RunOperation(state, [&](const Api& a) { return a.Device_Set_CPI_Value_T402(2, (value++) & 0x0F); });
}
void BM_CpiColourChange(benchmark::State& state) {
  int value = 0;
  RunOperation(state, [&](const Api& a) { return a.Device_Set_CPI_Color_T402(2, value++ & 0xFF, 0, 0); });
}
void BM_KeyChange(benchmark::State& state) {
  // Unlike the CPI benchmarks, this passes the same assignment in every iteration.
  RunOperation(state, [](const Api& a) { return a.Devcie_Set_Macro_Key_T402(1, 6, 2, 0, 0, 4); });
}
void BM_ImageSave(benchmark::State& state) {
  unsigned char image[2048];
  RunOperation(state, [&](const Api& a) { return a.EEPROM_Save_Configuration_T402(image); });
}

// Arg(0) shows the cost without a reply delay, Arg(1) adds 1 ms a report, roughly 0.3 s for a full
// read.
BENCHMARK(BM_FullRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpiValueChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpiColourChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
