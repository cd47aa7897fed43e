#pragma once
// What the headless page tests share: the folders a test process uses and each test's own folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/stores/shared_stores.h"
#include "platform/hidraw.h"
#include "platform/trace.h"
#include "uikit/resources.h"
#include "uikit/runtime.h"

namespace testsupport {

// Libraries, factory profiles and the skin come from the program folder (the build's bin/).
// Pointer settings and macro files live in folders of the test process's own: CTest runs the
// tests of one binary as parallel processes, which must not share one settings file. Pointer
// settings never reach the tester's own desktop, also when the binary runs outside CTest. The
// skin's texts are the English ones.
inline void PrepareTestProcess() {
  const std::filesystem::path programFolder = HALBERD_TEST_BIN_DIR;
  const std::filesystem::path tmp = HALBERD_TEST_TMP_DIR;
  ProgramFolder.Set(programFolder);
  std::filesystem::create_directories(tmp / "no-hidraw");
  platform::hid::hidraw::SetDeviceFolder((tmp / "no-hidraw").string());
  const std::filesystem::path own = tmp / ("process-" + std::to_string(getpid()));
  setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
  setenv("HALBERD_POINTER", "file", 1);
  std::filesystem::create_directories(own / "data" / "Corvane_MacroBin");
  MacroDataRoot.Set(own / "data" / "Corvane_MacroBin");
  uikit::SetResourcePath(platform::FromUtf8((programFolder / "res" / "Skin").string() + "/"));
  uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
}

// An empty folder of the running test's own: <tmp>/<suite>.<test>.
inline std::filesystem::path FreshTestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a test (the transfer benchmark drives the fixtures) the folder is the benchmark's own.
  const std::filesystem::path folder =
      std::filesystem::path(HALBERD_TEST_TMP_DIR) /
      (info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : std::string("benchmark"));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace testsupport
