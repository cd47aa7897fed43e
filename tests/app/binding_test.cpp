// The binding of the device libraries: names and their counts, loading by absolute path from the
// program folder only, a missing library or export, and the one shared instance.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "app/binding/dll_function_manager.h"
#include "app/binding/library_loader.h"
#include "app/stores/shared_stores.h"
#include "app_test_support.h"

namespace {

class BindingTest : public apptest::AppTest {
 protected:
  // A program folder holding only the fake library, under the T417 library's file name.
  std::filesystem::path FolderWithFakeT417() {
    const auto folder = root_ / "only-t417";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(HALBERD_TEST_FAKE_LIBRARY, folder / "CorvaneTek_T417.so");
    return folder;
  }
};

TEST(BindingNames, EveryListHasItsCountAndNoNameTwice) {
  struct Case {
    DeviceModel model;
    size_t count;
  };
  const Case cases[] = {{DeviceModel::K27, 12},  {DeviceModel::R8X, 76},  {DeviceModel::R8X_Driver, 29},
                        {DeviceModel::T402, 53}, {DeviceModel::T417, 44}, {DeviceModel::T530, 49}};
  std::set<std::string> all;
  for (const Case& c : cases) {
    const auto names = DLLFunctionManager::ExportNames(c.model);
    EXPECT_EQ(names.size(), c.count) << DLLFunctionManager::LibraryFileName(c.model);
    for (const char* name : names) EXPECT_TRUE(all.insert(name).second) << name;
  }
  // Names as the libraries spell them.
  for (const char* name : {"Devcie_Get_Macro_Key_T402", "Device_Get_Marco_Buffer_R8X", "Device_ReadEEPromData",
                           "Device_WriteEEpromData", "Device_Get_Increased_Random_Time", "Devcie_Get_Combo_Key_T530",
                           "Device_Get_Change_Data_T417", "Device_SetResetCallBack_T402"}) {
    EXPECT_EQ(all.count(name), 1u) << name;
  }
  EXPECT_EQ(all.count("Devcie_Exmport_Base_Macro_T402"), 0u);
  EXPECT_EQ(all.count("Device_SetResetCallBack_T417"), 0u);
}

TEST_F(BindingTest, AFolderWithOneLibraryBindsThatLibraryOnly) {
  DLLFunctionManager m(FolderWithFakeT417());
  EXPECT_EQ(m.LoadDeviceLibraries(), 0);
  EXPECT_TRUE(m.IsLibraryLoaded(DeviceModel::T417));
  for (DeviceModel other :
       {DeviceModel::K27, DeviceModel::R8X, DeviceModel::R8X_Driver, DeviceModel::T402, DeviceModel::T530}) {
    EXPECT_FALSE(m.IsLibraryLoaded(other));
    EXPECT_EQ(m.UnboundExports(other).size(), DLLFunctionManager::ExportNames(other).size());
  }
  EXPECT_EQ(m.UnboundExports(DeviceModel::T417).size(), 42u);
  EXPECT_EQ(m.InitMCUDevice_T417(1, 2, 0), 0);

  // A bound getter works, a missing one answers "not connected" and fills nothing.
  DeviceSettings_T417.Lock()->ReportRate = 3;
  EXPECT_TRUE(m.ReadKeyMode_T417());
  EXPECT_EQ(DeviceSettings_T417.Copy().KeyMode, 2);
  int rate = 77;
  EXPECT_EQ(m.Devcie_Get_Report_Rate_T417(&rate), -1);
  EXPECT_EQ(rate, 77);
  EXPECT_FALSE(m.ReadReportRate_T417());
  EXPECT_EQ(DeviceSettings_T417.Copy().ReportRate, 3);
  // Operations of models without a library fail and leave their stores.
  EXPECT_EQ(m.InitMCUDevice_T402(1, 2, 0), -1);
  EXPECT_FALSE(m.ReadCpiSettings_T402());
  EXPECT_FALSE(m.ReadProfileData_K27(0));
  EXPECT_FALSE(m.ReadMacroBuffer_R8X(0));
  EXPECT_TRUE(DeviceMacroBuffers_R8X.Copy().empty());
}

TEST_F(BindingTest, LibrariesLoadOnlyByAbsolutePathFromTheFolder) {
  const auto folder = FolderWithFakeT417();
  EXPECT_NE(app::LoadDeviceLibrary(folder, "CorvaneTek_T417.so"), nullptr);
  EXPECT_EQ(app::LoadDeviceLibrary("only-t417", "CorvaneTek_T417.so"), nullptr);
  EXPECT_EQ(app::LoadDeviceLibrary(folder.parent_path(), "only-t417/CorvaneTek_T417.so"), nullptr);
  EXPECT_EQ(app::LoadDeviceLibrary(folder, ".."), nullptr);
  EXPECT_EQ(app::LoadDeviceLibrary(folder, "CorvaneTek_T402.so"), nullptr);
  // A relative program folder loads nothing, whatever the working folder holds.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.parent_path());
  DLLFunctionManager relative(std::filesystem::path("only-t417"));
  relative.LoadDeviceLibraries();
  std::filesystem::current_path(saved);
  EXPECT_FALSE(relative.IsLibraryLoaded(DeviceModel::T417));
  EXPECT_EQ(relative.InitMCUDevice_T417(1, 2, 0), -1);
}

TEST_F(BindingTest, TheSharedInstanceIsCreatedOnceFromAnyThread) {
  std::vector<DLLFunctionManager*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = DLLFunctionManager::GetInstance(); });
  }
  for (auto& t : threads) t.join();
  for (DLLFunctionManager* m : seen) EXPECT_EQ(m, seen[0]);
  EXPECT_EQ(DLLFunctionManager::GetInstance(), seen[0]);
}

// Calls into one library are serialized: while one thread is inside a call, another waits.
std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};
int SlowCall(int) {
  if (g_inside.fetch_add(1) != 0) ++g_overlaps;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  g_inside.fetch_sub(1);
  return 0;
}

TEST_F(BindingTest, CallsIntoOneLibraryDoNotOverlap) {
  DLLFunctionManager m(std::filesystem::path("/nonexistent"));
  m.Devcie_Set_Key_Mode_T402.BindFunction(&SlowCall, &m.LibraryMutex(DeviceModel::T402));
  m.Devcie_Set_Report_Rate_T402.BindFunction(&SlowCall, &m.LibraryMutex(DeviceModel::T402));
  std::thread a([&] {
    for (int i = 0; i < 20; ++i) m.Devcie_Set_Key_Mode_T402(1);
  });
  std::thread b([&] {
    for (int i = 0; i < 20; ++i) m.WriteReportRate_T402();
  });
  a.join();
  b.join();
  EXPECT_EQ(g_overlaps.load(), 0);
}

}  // namespace

namespace {

int ReportsTwo(int* value) {
  *value = 2;
  return 0;
}
int Fails(int, int, int) { return -1; }
int DamagedMemory(int*) { return static_cast<int>(0x8000FFFF); }

// With the trace on, every library call is traced once, after it returns, with its result;
// failures are marked. Calls made inside a device operation are traced like direct ones.
TEST_F(BindingTest, EachLibraryCallIsTracedOnceWithItsResult) {
  DLLFunctionManager m(std::filesystem::path("/nonexistent"));
  std::recursive_mutex* t402 = &m.LibraryMutex(DeviceModel::T402);
  m.Devcie_Get_Report_Rate_T402.BindFunction(&ReportsTwo, t402);
  m.InitMCUDevice_T402.BindFunction(&Fails, t402);
  m.ReadDeviceData_T402.BindFunction(&DamagedMemory, t402);
  platform::TraceCapture trace;
  EXPECT_TRUE(m.ReadReportRate_T402());
  int newLayout = 0;
  EXPECT_EQ(m.InitMCUDevice_T402(13908, 16416, 1), -1);
  m.ReadDeviceData_T402(&newLayout);
  EXPECT_EQ(m.Devcie_Set_Report_Rate_T402(3), kExportNotBound);
  EXPECT_EQ(trace.Text(),
            "call Devcie_Get_Report_Rate_T402(&2) = 0\n"
            "call InitMCUDevice_T402(13908, 16416, 1) = -1 FAILED\n"
            "call ReadDeviceData_T402(&0) = 0x8000FFFF FAILED\n"
            "call Devcie_Set_Report_Rate_T402(3) = -1 FAILED (not bound)\n");
}

int OneMacro(int index, unsigned char* header, unsigned char*, int* address, int* size) {
  if (index != 0) return -1;
  header[1] = 'A';
  *address = 0x500;
  *size = 1;
  return 0;
}

// A nonzero result the caller expects is traced with what it means there, not as a failure: the
// end of the macro list, a mouse away while it restarts. The same result where it was not expected,
// and any call of an export that is not bound, stay failures.
TEST_F(BindingTest, AnExpectedResultIsTracedWithItsMeaningAndTheRestStayFailures) {
  DLLFunctionManager m(std::filesystem::path("/nonexistent"));
  std::recursive_mutex* t402 = &m.LibraryMutex(DeviceModel::T402);
  m.Device_Get_Macro_Data_T402.BindFunction(&OneMacro, t402);
  m.InitMCUDevice_T402.BindFunction(&Fails, t402);
  m.Devcie_Get_Key_Mode_T402.BindFunction(&ReportsTwo, t402);
  constexpr ExpectedResult kRestarting{"away, restarting"};
  platform::TraceCapture trace;
  EXPECT_TRUE(m.ReadMacros_T402());
  EXPECT_EQ(m.InitMCUDevice_T402.Expecting(kRestarting, 13908, 16416, 1), -1);
  EXPECT_EQ(m.InitMCUDevice_T402(13908, 16416, 1), -1);
  int mode = 0;
  EXPECT_EQ(m.Devcie_Get_Key_Mode_T402.Expecting(kRestarting, &mode), 0);
  EXPECT_EQ(m.InitMCUDevice_T417.Expecting(kRestarting, 1, 2, 0), kExportNotBound);
  EXPECT_EQ(trace.Text(),
            "call Device_Get_Macro_Data_T402(0, ptr, ptr, &1280, &1) = 0\n"
            "call Device_Get_Macro_Data_T402(1, ptr, ptr, &0, &0) = -1 (end of list)\n"
            "call InitMCUDevice_T402(13908, 16416, 1) = -1 (away, restarting)\n"
            "call InitMCUDevice_T402(13908, 16416, 1) = -1 FAILED\n"
            "call Devcie_Get_Key_Mode_T402(&2) = 0\n"
            "call InitMCUDevice_T417(1, 2, 0) = -1 FAILED (not bound)\n");
  ASSERT_EQ(DeviceMacroList_T402.Copy().size(), 1u);
}

}  // namespace
