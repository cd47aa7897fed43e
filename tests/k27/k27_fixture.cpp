/*
 * Puts the keyboard's global stores into a known state for each test and stands in for the user,
 * answering dialogs and message boxes by script. The page fixture builds on the store fixture and
 * adds a simulated keyboard, a window with the page and a queue that catches device tasks. Caught
 * tasks run only when a test calls RunTasks. Device work is done on a separate thread, after which
 * the host is pumped so that the results reach the page. Tear-down goes the other way round: task
 * runner, window, then host and bus.
 */
#include "k27_fixture.h"

#include <unistd.h>

#include <thread>

#include "app/binding/dll_function_manager.h"
#include "app/macros/data_file_manager.h"
#include "app/ui/message_box.h"
#include "pages/common/dialog_services.h"
#include "platform/inputhook.h"
#include "platform/simbus.h"
#include "sim/common/call_log.h"
#include "tests/common/page_harness.h"
#include "uikit/resources.h"

namespace k27test {

// ---- the stores and the key dialog ----

void KeyboardStoreTest::SetUpTestSuite() {
  // Libraries, the keyboard defaults file and the skin come from the program folder.
  ProgramFolder.Set(kProgramFolder);
  DLLFunctionManager::GetInstance();
  // Macro files live in a folder of this process's own: CTest runs the tests of this binary as
  // parallel processes.
  const fs::path own = kTmp / ("process-" + std::to_string(getpid()));
  fs::create_directories(own / "data" / "Corvane_MacroBin");
  MacroDataRoot.Set(own / "data" / "Corvane_MacroBin");
  uikit::SetResourcePath(U((kProgramFolder / "res" / "Skin").string() + "/"));
  uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\English.xml");
}

// The stores are global to the process, so they are emptied first and the default keys of both
// profiles loaded afterwards; otherwise one test would see the keys and macros of the one before.
void KeyboardStoreTest::SetUp() {
  testDir_ = testsupport::FreshTestFolder();
  platform::simbus::UnplugAll();
  sim::ClearCalls();
  DeviceSettings_K27.Set(DeviceSettingsK27{});
  for (Guarded<KeyMap>* map : {&KeyMapProfile0, &KeyMapProfile1, &FnKeyMapProfile0, &FnKeyMapProfile1}) {
    map->Lock()->clear();
  }
  KeyComboList.Set({});
  KeyComboTextList.Set({});
  KeyboardDeviceMacros.Set({});
  KeyboardMacroList.Set({});
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeys(0, sim::k27::kDefaultKeyCount));
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultKeys(1, sim::k27::kDefaultKeyCount));
  ASSERT_TRUE(DataFileManager::GetInstance()->LoadDefaultFnKeys());
  host_ = std::make_unique<testsupport::NotWrittenRecordingHost>();
  messages_.clear();
  warnings_.clear();
  dialogScript_ = nullptr;
  pages::SetWarningPresenter([this](uikit::HWND, std::u16string_view id) { warnings_.emplace_back(id); });
  // The key dialog is left entirely to the script; without one the handler returns and clicks
  // nothing. Any other window has to be a WindowImplBase, as the cast to a reference throws if it
  // is not.
  host_->SetModalHandler([this](uikit::CWindowWnd& window) {
    if (auto* dialog = dynamic_cast<keyedit::KeyEdit*>(&window)) {
      if (dialogScript_) dialogScript_(*dialog);
      return;
    }
    // A message box: its text is kept and it is answered with OK.
    auto& wnd = dynamic_cast<uikit::WindowImplBase&>(window);
    uikit::CControlUI* text = wnd.GetPaintManager().FindControl(u"label_display");
    messages_.push_back(text != nullptr ? text->GetText() : u"<no text>");
    if (uikit::CControlUI* ok = wnd.GetPaintManager().FindControl(u"btn_ok")) host_->Click(ok);
  });
}

void KeyboardStoreTest::TearDown() {
  // The presenter captures this fixture, which is about to be destroyed.
  pages::SetWarningPresenter(nullptr);
  host_->Pump();
  host_.reset();
  platform::simbus::UnplugAll();
}

// The dialog is modal, so the script has to be in place before the call: the modal handler runs it
// while the dialog is open. It is removed afterwards so that a later dialog does not run it again.
bool KeyboardStoreTest::RunDialog(const pages::k27::KeyboardKeyRef& key, const DialogScript& script) {
  dialogScript_ = script;
  const bool result = keyedit::RunKeyboardKeyDialog(nullptr, key);
  dialogScript_ = nullptr;
  return result;
}

void KeyboardStoreTest::ClickIn(keyedit::KeyEdit& dialog, const char* name) {
  uikit::CControlUI* control = dialog.GetPaintManager().FindControl(U(name));
  ASSERT_NE(control, nullptr) << name;
  host_->Click(control);
}

// Down and up are fed without moving the clock; the gap passes after the release. It must not be
// negative, as the cast would turn -1 into an enormous wait.
void KeyboardStoreTest::Press(uint32_t virtualKey, int gapMs) {
  namespace in = platform::input;
  platform::inputhook::FeedKey(in::WM_KEYDOWN, virtualKey);
  platform::inputhook::FeedKey(in::WM_KEYUP, virtualKey);
  host_->AdvanceMs(static_cast<uint64_t>(gapMs));
}

// The key is copied while the store is locked, so a test can compare it without holding the lock.
// A key that is not found comes back as a record with -1 and <missing> in its fields.
KeyData KeyboardStoreTest::Key(int profile, const std::string& name, bool fn) {
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
  KeyDataPtr key = pages::k27::FindKey({profile, fn, U(name)});
  return key ? *key : KeyData{-1, -1, -1, nullptr, u"<missing>", u"<missing>"};
}

std::vector<pages::k27::CombinationEntry> KeyboardStoreTest::Combinations() {
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
  return pages::k27::CurrentCombinations();
}

// ---- the page ----

void KeyboardPageTest::SetUp() {
  KeyboardStoreTest::SetUp();
  keyboard_ = nullptr;
  fileAnswer_.clear();
  fileRequests_ = 0;
  tasks_.clear();
  host_->SetFileDialogHandler([this](const uikit::FileDialogRequest&) {
    ++fileRequests_;
    return fileAnswer_;
  });
  // Tasks are only stored, so a test can check the page before and after the work. The returned
  // value is kept because tear-down needs it to remove this runner.
  taskRunner_ = SetDeviceTaskRunner([this](DeviceModel model, DeviceTask task) {
    EXPECT_EQ(model, DeviceModel::K27);
    tasks_.push_back(std::move(task));
  });
}

void KeyboardPageTest::TearDown() {
  ClearDeviceTaskRunner(taskRunner_);
  // The window has to go while the host still exists, since the base tear-down destroys the host.
  // The page pointer was taken from the window and is cleared with it.
  if (window_ != nullptr) {
    window_->DestroyWindow();
    delete window_;
    window_ = nullptr;
    page_ = nullptr;
  }
  KeyboardStoreTest::TearDown();
}

std::shared_ptr<sim::K27Device> KeyboardPageTest::PlugKeyboard() {
  keyboard_ = sim::MakeK27Device();
  keyboard_->Plug();
  return keyboard_;
}

void KeyboardPageTest::OpenPage() {
  window_ = new HostWindow(u"KeyboardPage", u"WRITE_K27DATA");
  ASSERT_TRUE(window_->Open());
  page_ = window_->page;
  ASSERT_NE(page_, nullptr);
  host_->Pump();
}

// A keyboard plugged in earlier is kept, so a test can prepare it first. The call log is cleared
// last and then shows only calls made after the initial read.
void KeyboardPageTest::OpenConnected() {
  if (!keyboard_) PlugKeyboard();
  OpenPage();
  ASSERT_TRUE(ReadOnJobThread());
  sim::ClearCalls();
}

bool KeyboardPageTest::ReadOnJobThread() {
  return testsupport::RunOnJobThread(*host_, [this] { return page_->ReadAllFromDevice(); });
}

// This thread is blocked in join, so the write must not wait for it to handle messages; they are
// pumped only once the job has ended.
bool KeyboardPageTest::WriteOnJobThread() {
  bool ok = false;
  std::thread job([&] { ok = page_->WriteToDevice(0); });
  job.join();
  host_->Pump();
  return ok;
}

int KeyboardPageTest::RunTasks() {
  int ran = 0;
  while (!tasks_.empty()) {
    // The task leaves the queue before it runs, so tasks added by its work or its done callback
    // are run by the same loop and counted too. A task without work counts as successful.
    DeviceTask task = std::move(tasks_.front());
    tasks_.pop_front();
    bool ok = true;
    std::thread job([&] { ok = task.work ? task.work() : true; });
    job.join();
    host_->Pump();
    if (task.done) task.done(ok);
    host_->Pump();
    ++ran;
  }
  return ran;
}

std::string KeyboardPageTest::Image(int key) {
  const std::string image = A(Find<uikit::CButtonUI>(A(KeyboardKeyName(key)))->GetNormalImage());
  const size_t from = image.find("file='");
  if (from == std::string::npos) return image;
  // The 6 is the length of file=' and the name ends at the next quote: "file='key_a.png'
  // dest='0,0,9,9'" gives key_a.png. Text without file=' is returned whole above.
  return image.substr(from + 6, image.find('\'', from + 6) - from - 6);
}

std::vector<std::string> KeyboardPageTest::CallNames() { return sim::CallNames(kLibrary); }

}  // namespace k27test
