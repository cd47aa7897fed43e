/*
 * Builds each file's name and contents in memory and returns them as a list; nothing is written to
 * disk here.
 */
#include "sim/simulate/data_files.h"

#include "sim/k27/k27_device.h"
#include "sim/r8x/r8x_device.h"
#include "sim/t417/t417_mouse.h"
#include "sim/t530/t530_mouse.h"

namespace sim {

std::vector<DataFile> ProgramDataFiles() {
  std::vector<DataFile> files;
  for (int n = 1; n <= 3; ++n) {
    // File numbers start at 1 but image variants at 0, so "Data_Cfg1.bin" names go with variant 0.
    std::string cfg = "Data_Cfg" + std::to_string(n) + ".bin";
    files.push_back({"VTRQR8x" + cfg, R8xFamilyDevice::DefaultImage(r8x::kR8x, n - 1)});
    files.push_back({"Driver_VTRQR8x" + cfg, R8xFamilyDevice::DefaultImage(r8x::kR8xDriver, n - 1)});
    t402::Memory t417 = T417Mouse::DefaultImage(n - 1);
    files.push_back({"VTRQT417B" + cfg, {t417.begin(), t417.end()}});
    t402::Memory t530 = T530Mouse::DefaultImage(n - 1);
    files.push_back({"VTRQT5X9C1" + cfg, {t530.begin(), t530.end()}});
  }
  files.push_back({"DefaultData_1.bin", K27Device::DefaultImage()});
  return files;
}

}  // namespace sim
