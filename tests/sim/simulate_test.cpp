// Simulation mode and the data files generated from the simulated devices.

#include "sim/simulate/simulate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "devicelib/memory_map.h"
#include "platform/simbus.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "sim/r8x/r8x_layout.h"
#include "sim/simulate/data_files.h"
#include "sim_test_fixture.h"
#include "standin_library.h"

namespace {

using standin_test::SimTest;

// Checks which simulated devices a list of model names puts on the bus, and that the data files in
// the program folder match what the simulation generates. The plug tests reduce the returned plugs
// to their names, so order, spelling and number are compared in one step, and use the fixture
// because the bus is shared state. The data file tests touch no bus and need no fixture.
std::vector<std::string> Models(const std::vector<sim::SimulatedPlug>& plugs) {
  std::vector<std::string> models;
  for (const auto& p : plugs) models.push_back(p.model);
  return models;
}

std::vector<std::string> AllModels() { return {"K27", "R8X", "R8X_Driver", "T402", "T417", "T530"}; }

using SimulationModeTest = SimTest;

TEST_F(SimulationModeTest, AllPlugsOneDeviceOfEveryModel) {
  EXPECT_EQ(sim::SimulatedModels(), AllModels());
  std::vector<sim::SimulatedPlug> plugs = sim::PlugSimulatedDevices("all");
  EXPECT_EQ(Models(plugs), AllModels());
  auto bus = platform::simbus::Devices();
  // Asserted first, because the loop indexes both lists. The bus must hold the devices in the
  // order they were returned.
  ASSERT_EQ(bus.size(), plugs.size());
  for (size_t i = 0; i < plugs.size(); ++i) {
    EXPECT_EQ(bus[i].path, plugs[i].path);
    EXPECT_EQ(bus[i].device, plugs[i].device);
    EXPECT_EQ(plugs[i].device->Model(), plugs[i].model);
    EXPECT_EQ(plugs[i].device->VendorId(), productline::kMakerVendorId);
  }
}

TEST_F(SimulationModeTest, AListPlugsItsModelsInOrderWhateverTheLetterCase) {
  // Spaces around a name are dropped and case is ignored, but the result carries the model's own
  // spelling.
  std::vector<sim::SimulatedPlug> plugs = sim::PlugSimulatedDevices(" r8x_driver ,K27");
  EXPECT_EQ(Models(plugs), (std::vector<std::string>{"R8X_Driver", "K27"}));
  EXPECT_EQ(platform::simbus::Devices().size(), 2u);
  EXPECT_EQ(plugs[1].device->ProductId(), productline::kKeyboardProductId);
}

TEST_F(SimulationModeTest, UnknownNamesAreTracedAndSkippedAndRepeatsPlugOnce) {
  // Has to exist before the call whose messages it captures.
  platform::TraceCapture trace;
  // Of five entries only the first counts: T999 is unknown, one is empty, k27 repeats K27, and
  // R8X-Driver has a hyphen where the model has an underscore.
  std::vector<sim::SimulatedPlug> plugs = sim::PlugSimulatedDevices("K27,T999,,k27,R8X-Driver");
  EXPECT_EQ(Models(plugs), (std::vector<std::string>{"K27"}));
  EXPECT_TRUE(trace.Contains("\"T999\""));
  EXPECT_TRUE(trace.Contains("\"R8X-Driver\""));
  EXPECT_TRUE(sim::PlugSimulatedDevices("").empty());
  EXPECT_EQ(platform::simbus::Devices().size(), 1u);
}

TEST(GeneratedDataFiles, LieInTheProgramFolderAsTheSimulatedDevicesDefine) {
  for (const sim::DataFile& file : sim::ProgramDataFiles()) {
    SCOPED_TRACE(file.name);
    // Binary mode keeps line-end bytes unchanged, which an exact comparison needs.
    std::ifstream in(standin_test::ProgramFolderPath(file.name), std::ios::binary);
    ASSERT_TRUE(in.good());
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, file.bytes);
  }
}

TEST(GeneratedDataFiles, FactoryProfilesAreValidImagesOfTheirModelsAndDiffer) {
  struct Model {
    const char* prefix;
    size_t size;
  };
  for (Model model : {Model{"VTRQR8xData_Cfg", 2048}, Model{"Driver_VTRQR8xData_Cfg", 40960}}) {
    std::vector<std::vector<uint8_t>> images;
    for (const sim::DataFile& file : sim::ProgramDataFiles()) {
      // A match at position 0 means the name starts with the prefix, so the shorter prefix does
      // not pick up the files that begin with Driver_.
      if (file.name.rfind(model.prefix, 0) == 0) images.push_back(file.bytes);
    }
    ASSERT_EQ(images.size(), 3u) << model.prefix;
    for (const auto& image : images) {
      // The size is asserted before the checksum reads into the image. Both models keep the
      // checksum at the same address despite their different sizes.
      ASSERT_EQ(image.size(), model.size);
      EXPECT_EQ(image[sim::r8x::kChecksumAddress], sim::r8x::SettingsChecksum(image.data()));
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
  }
  struct TModel {
    const char* prefix;
    bool newLayout;
  };
  // Both models have images of 2048 bytes, so size cannot tell the layouts apart and the flag has
  // to say which one to check.
  for (TModel model : {TModel{"VTRQT417BData_Cfg", false}, TModel{"VTRQT5X9C1Data_Cfg", true}}) {
    std::vector<std::vector<uint8_t>> images;
    for (const sim::DataFile& file : sim::ProgramDataFiles()) {
      if (file.name.rfind(model.prefix, 0) == 0) images.push_back(file.bytes);
    }
    ASSERT_EQ(images.size(), 3u) << model.prefix;
    for (const auto& image : images) {
      ASSERT_EQ(image.size(), 2048u);
      // The result holds a value only when the image is rejected, so an empty one means it is
      // valid.
      EXPECT_FALSE(::t402::ValidateImage(image.data(), model.newLayout).has_value()) << model.prefix;
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
  }
}

}  // namespace
