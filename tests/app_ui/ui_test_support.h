#pragma once
// Test support for the main window and the shared windows: a headless kit host over a copy of the
// program's skin, fake device pages that log what is done to them, a hand-run job starter, and
// device libraries whose open calls answer what a test says.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/stores/device_model.h"
#include "app/ui/device_page.h"
#include "app/ui/mainframe.h"
#include "app/ui/page_factory.h"
#include "uikit/headless.h"
#include "uikit/runtime.h"
#include "uikit/uikit.h"

namespace uitest {

// Every model, in the program's order, as the fixtures take them.
inline const std::vector<DeviceModel> kAllModels(kAllDeviceModels.begin(), kAllDeviceModels.end());

std::string Utf8(std::u16string_view text);
std::u16string U16(std::string_view text);
std::string ModelName(DeviceModel model);

// A log shared by the fakes of one test; safe from any thread.
class EventLog {
 public:
  void Add(std::string entry);
  std::vector<std::string> Entries() const;
  // The entries that start with `prefix`, in order.
  std::vector<std::string> Starting(const std::string& prefix) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// A device page that logs its build ("built T402"), reads ("read T402"), writes ("write T402 2"),
// the notifications it gets on the UI thread ("notify T402 Update_Profile") and its end
// ("freed T402").
class FakePage : public DevicePage {
 public:
  FakePage(MainFrame* owner, DeviceModel model, EventLog* log);
  ~FakePage() override;
  bool ReadAllFromDevice() override;
  bool WriteToDevice(int writeKind) override;
  void Notify(uikit::TNotifyUI& msg) override;
  void BuildPage() override;

  // What a read sets m_iConnected to.
  int connectOnRead = 1;
  // Run when the page is built, after it is logged (the real pages load their macro stores then).
  std::function<void()> onBuild;
  // Run inside a read or write, after it is logged (on the thread that runs it).
  std::function<void()> onRead;
  std::function<void(int writeKind)> onWrite;

 private:
  EventLog* log_;
};

// Runs job bodies only when the test says so, on the test's thread.
class HandRunJobs {
 public:
  JobThreadStarter Starter();
  // Runs the oldest waiting job; false when none waits.
  bool RunNext();
  size_t Waiting() const { return bodies_.size(); }
  // When set, Start fails.
  bool failStart = false;

 private:
  std::vector<std::function<void()>> bodies_;
};

// Device libraries whose open calls log their arguments ("InitMCUDevice_T402(13908,16416,1)") and
// answer the result a test set per model (0 until set). Nothing else is bound.
class FakeLibraries {
 public:
  explicit FakeLibraries(EventLog* log);
  ~FakeLibraries();
  DLLFunctionManager& Manager() { return manager_; }
  void SetOpenResult(DeviceModel model, int result);

 private:
  DLLFunctionManager manager_;
};

// The program's skin copied into the test's folder, where a test may change its layouts.
class SkinCopy {
 public:
  explicit SkinCopy(const std::filesystem::path& folder);
  const std::filesystem::path& Folder() const { return folder_; }
  std::string ReadLayout(const std::string& name) const;
  void WriteLayout(const std::string& name, const std::string& text) const;
  // Puts each model's page class name into its slot of the main window's tab layout.
  void PlacePages(const std::vector<DeviceModel>& models) const;

 private:
  std::filesystem::path folder_;
};

// Every test: a headless host with a virtual clock, a skin copy as the kit's skin folder, clean
// shared stores and texts, the data folder inside the test's folder, 100 percent scale.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers fake pages for `models` and puts them into the layout.
  void UsePages(const std::vector<DeviceModel>& models);
  // Makes and creates the main window with the test's factory, libraries, pointer reader and
  // job starter; pumps until its start-up is done (the read job waits in `jobs`).
  MainFrame* OpenMainFrame();
  // Closes the main window and pumps until it is gone.
  void CloseMainFrame();
  FakePage* Page(DeviceModel model) const;
  // The main window's messages of the given numbers, in order ("1001", "2002", ...).
  std::vector<std::string> Messages(std::initializer_list<unsigned> numbers) const;
  // Sends a notification as a page would: queued, with the page as sender.
  void SendFromPage(DeviceModel model, const std::u16string& type, int lParam);
  bool ProgressOpen() const;

  std::filesystem::path root_;
  std::unique_ptr<uikit::HeadlessHost> host_;
  std::unique_ptr<SkinCopy> skin_;
  EventLog log_;
  HandRunJobs jobs_;
  std::unique_ptr<FakeLibraries> libraries_;
  PageFactory factory_;
  MainFrame::Services services_;
  MainFrame* frame_ = nullptr;
  uikit::HWND frameWindow_ = nullptr;
  std::vector<std::pair<unsigned, std::pair<uintptr_t, intptr_t>>> messages_;
};

}  // namespace uitest
