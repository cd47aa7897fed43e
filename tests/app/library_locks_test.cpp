// The locks the binding calls the program folder's libraries under: every export holds its own
// model's lock, so calls into one library never overlap and calls into two never wait on each
// other; the T402's reset-callback registration holds none, since it waits up to about 51 s for
// the restarted mouse while the program's other T402 calls go on.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app_test_support.h"
#include "device_test_support.h"
#include "platform/clock.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"

namespace {

struct ExportLock {
  std::string name;
  bool bound;
  const std::recursive_mutex* mutex;
};

std::vector<ExportLock> ExportLocks(DLLFunctionManager& m, DeviceModel model) {
  std::vector<ExportLock> locks;
#define HALBERD_EXPORT_LOCK(name, signature) locks.push_back({#name, m.name.IsBound(), m.name.BoundMutex()});
  switch (model) {
    case DeviceModel::K27:
      HALBERD_K27_EXPORTS(HALBERD_EXPORT_LOCK)
      break;
    case DeviceModel::R8X:
      HALBERD_R8X_EXPORTS(HALBERD_EXPORT_LOCK)
      break;
    case DeviceModel::R8X_Driver:
      HALBERD_R8X_DRIVER_EXPORTS(HALBERD_EXPORT_LOCK)
      break;
    case DeviceModel::T402:
      HALBERD_T402_EXPORTS(HALBERD_EXPORT_LOCK)
      break;
    case DeviceModel::T417:
      HALBERD_T417_EXPORTS(HALBERD_EXPORT_LOCK)
      break;
    case DeviceModel::T530:
      HALBERD_T530_EXPORTS(HALBERD_EXPORT_LOCK)
      break;
  }
#undef HALBERD_EXPORT_LOCK
  return locks;
}

class LibraryLocksTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    std::filesystem::create_directories(root_ / "no-hidraw");
    platform::hid::hidraw::SetDeviceFolder((root_ / "no-hidraw").string());
    platform::simbus::UnplugAll();
  }
};

TEST_F(LibraryLocksTest, EveryExportHoldsItsOwnModelsLockExceptTheT402ResetRegistration) {
  DLLFunctionManager& m = apptest::ProgramLibraries();
  int unlocked = 0;
  for (DeviceModel model : kAllDeviceModels) {
    const std::vector<ExportLock> locks = ExportLocks(m, model);
    ASSERT_EQ(locks.size(), DLLFunctionManager::ExportNames(model).size());
    for (const ExportLock& lock : locks) {
      SCOPED_TRACE(lock.name);
      EXPECT_TRUE(lock.bound);
      if (lock.name == "Device_SetResetCallBack_T402") {
        EXPECT_EQ(lock.mutex, nullptr);
        ++unlocked;
      } else {
        EXPECT_EQ(lock.mutex, &m.LibraryMutex(model));
      }
    }
  }
  EXPECT_EQ(unlocked, 1);
}

// Whoever holds the T402 lock (a page's read or write running its calls) does not keep the reset
// registration from running to its end: with no mouse on the bus it tries to reopen it, gives up
// and returns.
TEST_F(LibraryLocksTest, TheT402ResetRegistrationRunsWhileAnotherCallerHoldsTheT402Lock) {
  DLLFunctionManager& m = apptest::ProgramLibraries();
  platform::ScopedVirtualClock clock;
  std::unique_lock<std::recursive_mutex> held(m.LibraryMutex(DeviceModel::T402));
  auto registration = std::async(std::launch::async, [&m] { return m.Device_SetResetCallBack_T402(nullptr, nullptr); });
  const bool returned = registration.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  held.unlock();
  ASSERT_TRUE(returned) << "the reset registration waited for the T402 lock";
  EXPECT_EQ(registration.get(), 0);
}

}  // namespace
