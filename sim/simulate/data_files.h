#pragma once
// The data files the program expects in its folder that come from the simulated devices' default
// memories: the factory profile files of the R8X, R8X_Driver, T417 and T530 mice (variants 0 to 2
// of each model's default memory; variant 0 is the memory of a new mouse) and the keyboard
// defaults file "DefaultData_1.bin". (The T402's factory profile files come from sim/t402.) The
// build writes them into the program folder with the generator beside this file.

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct DataFile {
  std::string name;  // file name in the program folder
  std::vector<uint8_t> bytes;
};

std::vector<DataFile> ProgramDataFiles();

}  // namespace sim
