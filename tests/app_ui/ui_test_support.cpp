/*
 * Runs the real main window on a headless host, with fake pages, hand-run jobs and fake device
 * libraries around it, and gathers what the window asks of them in one event log. SetUp gives each
 * test its own skin copy and wires the fakes into services_, from which OpenMainFrame makes the
 * window. UsePages rewrites the copied layout, so it belongs before OpenMainFrame. Jobs wait in a
 * queue until a test runs them on its own thread. TearDown closes the window while its fakes still
 * exist, then resets the process-wide state for the next test.
 */
#include "ui_test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "../app/app_test_support.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/language.h"
#include "platform/simbus.h"
#include "platform/trace.h"

namespace uitest {

std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }
std::u16string U16(std::string_view text) { return platform::FromUtf8(text); }
// The same short name appears in the log entries and as the userdata of the layout slots, which is
// how PlacePages finds a slot.
std::string ModelName(DeviceModel model) { return Utf8(ModelSuffix(model)); }

// ---- EventLog ----

void EventLog::Add(std::string entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(std::move(entry));
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on adding.
std::vector<std::string> EventLog::Entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

// Takes no lock itself: Entries() does, and std::mutex must not be locked twice by one thread.
// rfind with position 0 accepts a match only at the start, so "read " finds "read T402" but not
// "thread 1".
std::vector<std::string> EventLog::Starting(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& entry : Entries()) {
    if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
  }
  return out;
}

void EventLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

// ---- FakePage ----

FakePage::FakePage(MainFrame* owner, DeviceModel model, EventLog* log) : DevicePage(owner, model), log_(log) {}

// The log must outlive the page, as the last entry is written while the page is being destroyed.
FakePage::~FakePage() { log_->Add("freed " + ModelName(Model())); }

void FakePage::BuildPage() {
  log_->Add("built " + ModelName(Model()));
  if (onBuild) onBuild();
}

// The connection state is set before the hook runs, so onRead sees the new value and may override
// it. The result is true even when connectOnRead is 0.
bool FakePage::ReadAllFromDevice() {
  log_->Add("read " + ModelName(Model()));
  m_iConnected = connectOnRead;
  if (onRead) onRead();
  return true;
}

bool FakePage::WriteToDevice(int writeKind) {
  log_->Add("write " + ModelName(Model()) + " " + std::to_string(writeKind));
  if (onWrite) onWrite(writeKind);
  return true;
}

void FakePage::Notify(uikit::TNotifyUI& msg) {
  // Only what the main window broadcasts (no sender) or sends to every page.
  if (msg.pSender == nullptr) log_->Add("notify " + ModelName(Model()) + " " + Utf8(msg.sType));
}

// ---- HandRunJobs ----

JobThreadStarter HandRunJobs::Starter() {
  // The lambda holds this, so the queue must outlive whoever keeps the starter. With failStart
  // set, the body is dropped and false is returned, as for a thread that could not start.
  return [this](std::function<void()> body) {
    if (failStart) return false;
    bodies_.push_back(std::move(body));
    return true;
  };
}

// Runs the oldest waiting job. It is moved out and erased before the call, because the body may
// queue another job and so change bodies_. Looping until false therefore also runs jobs added on
// the way.
bool HandRunJobs::RunNext() {
  if (bodies_.empty()) return false;
  std::function<void()> body = std::move(bodies_.front());
  bodies_.erase(bodies_.begin());
  body();
  return true;
}

// ---- FakeLibraries ----

namespace {

// The bound functions are plain function pointers with no place for an object, so their log and
// results are globals. Only one FakeLibraries can be in use at a time.
EventLog* g_libraryLog = nullptr;
std::map<DeviceModel, int> g_openResults;

// Logs the call, then returns the result set for the model, or 0 if none was set.
int Answer(DeviceModel model, const std::string& call) {
  if (g_libraryLog != nullptr) g_libraryLog->Add(call);
  const auto it = g_openResults.find(model);
  return it != g_openResults.end() ? it->second : 0;
}

// Joins the values with commas inside brackets: {1, 2, 3} becomes "(1,2,3)", and an empty list
// "()".
std::string Args(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
  return "(" + out + ")";
}

int OpenK27(int vid, int pid) { return Answer(DeviceModel::K27, "InitMCUDevice" + Args({vid, pid})); }
int OpenR8X(int vid, int pid) { return Answer(DeviceModel::R8X, "InitMCUDevice_R8X" + Args({vid, pid})); }
// The four bytes widen to int in the list, so they are logged as numbers, not as characters.
int OpenR8XDriver(int vid, int pid, unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
  return Answer(DeviceModel::R8X_Driver, "InitMCUDevice_R8X_Driver" + Args({vid, pid, a, b, c, d}));
}
int OpenT402(int vid, int pid, int fire) {
  return Answer(DeviceModel::T402, "InitMCUDevice_T402" + Args({vid, pid, fire}));
}
int OpenT417(int vid, int pid, int fire) {
  return Answer(DeviceModel::T417, "InitMCUDevice_T417" + Args({vid, pid, fire}));
}
int OpenT530(int vid, int pid, int fire) {
  return Answer(DeviceModel::T530, "InitMCUDevice_T530" + Args({vid, pid, fire}));
}
// Addresses differ from run to run, so the log tells only whether each pointer was null, as in
// "set,user" or "null,null".
std::string Callback(DeviceEventCallBack callback, void* user) {
  return std::string(callback == nullptr ? "null" : "set") + "," + (user == nullptr ? "null" : "user");
}
// Shares its result with the open call of the same model: SetOpenResult(DeviceModel::R8X, 1) makes
// both return 1.
int CallbackR8X(DeviceEventCallBack cb, void* user) {
  return Answer(DeviceModel::R8X, "Device_SetCallBack_R8X(" + Callback(cb, user) + ")");
}
int CallbackT402(DeviceEventCallBack cb, void* user) {
  return Answer(DeviceModel::T402, "Device_SetCallBack_T402(" + Callback(cb, user) + ")");
}
int CallbackT417(DeviceEventCallBack cb, void* user) {
  return Answer(DeviceModel::T417, "Device_SetCallBack_T417(" + Callback(cb, user) + ")");
}
int CallbackT530(DeviceEventCallBack cb, void* user) {
  return Answer(DeviceModel::T530, "Device_SetCallBack_T530(" + Callback(cb, user) + ")");
}

}  // namespace

// The functions are bound by hand below, so the program folder need not exist. Clearing the
// results keeps one test's answers out of the next.
FakeLibraries::FakeLibraries(EventLog* log) : manager_(std::filesystem::path("/nonexistent-program-folder")) {
  g_libraryLog = log;
  g_openResults.clear();
  // Each function is bound with the mutex of its own model's library, so the open and callback
  // functions of one model share a lock.
  manager_.InitMCUDevice.BindFunction(&OpenK27, &manager_.LibraryMutex(DeviceModel::K27));
  manager_.InitMCUDevice_R8X.BindFunction(&OpenR8X, &manager_.LibraryMutex(DeviceModel::R8X));
  manager_.InitMCUDevice_R8X_Driver.BindFunction(&OpenR8XDriver, &manager_.LibraryMutex(DeviceModel::R8X_Driver));
  manager_.InitMCUDevice_T402.BindFunction(&OpenT402, &manager_.LibraryMutex(DeviceModel::T402));
  manager_.InitMCUDevice_T417.BindFunction(&OpenT417, &manager_.LibraryMutex(DeviceModel::T417));
  manager_.InitMCUDevice_T530.BindFunction(&OpenT530, &manager_.LibraryMutex(DeviceModel::T530));
  manager_.Device_SetCallBack_R8X.BindFunction(&CallbackR8X, &manager_.LibraryMutex(DeviceModel::R8X));
  manager_.Device_SetCallBack_T402.BindFunction(&CallbackT402, &manager_.LibraryMutex(DeviceModel::T402));
  manager_.Device_SetCallBack_T417.BindFunction(&CallbackT417, &manager_.LibraryMutex(DeviceModel::T417));
  manager_.Device_SetCallBack_T530.BindFunction(&CallbackT530, &manager_.LibraryMutex(DeviceModel::T530));
}

// The log belongs to someone else and may be gone soon, so the global pointer must not outlive
// this object.
FakeLibraries::~FakeLibraries() {
  g_libraryLog = nullptr;
  g_openResults.clear();
}

void FakeLibraries::SetOpenResult(DeviceModel model, int result) { g_openResults[model] = result; }

// ---- SkinCopy ----

SkinCopy::SkinCopy(const std::filesystem::path& folder) : folder_(folder) {
  // Files left by an earlier run would make the copy below fail, as it has no overwrite option.
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  std::filesystem::copy(std::filesystem::path(HALBERD_TEST_BIN_DIR) / "res" / "Skin", folder_,
                        std::filesystem::copy_options::recursive);
}

// A file that cannot be opened gives an empty string, which PlacePages then reports as a missing
// slot.
std::string SkinCopy::ReadLayout(const std::string& name) const {
  std::ifstream in(folder_ / "XML" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SkinCopy::WriteLayout(const std::string& name, const std::string& text) const {
  std::ofstream out(folder_ / "XML" / name, std::ios::binary | std::ios::trunc);
  out << text;
}

void SkinCopy::PlacePages(const std::vector<DeviceModel>& models) const {
  std::string layout = ReadLayout("main_frame.xml");
  for (DeviceModel model : models) {
    // The closing quote keeps R8X from matching the R8X_Driver slot. The match is literal, so
    // userdata must be the first attribute, one space after the tag name.
    const std::string start = "<VerticalLayout userdata=\"" + ModelName(model) + "\"";
    const size_t begin = layout.find(start);
    // A failed ASSERT returns before WriteLayout, which leaves the file as it was. Naming a model
    // twice fails here too, since its slot is already replaced.
    ASSERT_NE(begin, std::string::npos) << "no slot for " << ModelName(model);
    const std::string close = "</VerticalLayout>";
    // Takes the first closing tag after the start, so a slot must not contain another
    // VerticalLayout.
    const size_t end = layout.find(close, begin);
    ASSERT_NE(end, std::string::npos);
    // The length covers the closing tag's 17 characters: a slot starting at 100 with its closing
    // tag at 160 gives 160 + 17 - 100 = 77.
    layout.replace(begin, end + close.size() - begin, "<" + Utf8(PageClassName(model)) + " />");
  }
  WriteLayout("main_frame.xml", layout);
}

// ---- UiTest ----

void UiTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterized tests have slashes in their names, which would otherwise make nested folders.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  root_ = std::filesystem::path(HALBERD_TEST_TMP_DIR) / name;
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_);
  // The main window makes the macro data folder below XDG_DATA_HOME.
  ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);

  apptest::ResetAllStores();
  ResetLanguageManagerForTest();
  uikit::CPaintManagerUI::SetAllScale(100);
  host_ = std::make_unique<uikit::HeadlessHost>();
  skin_ = std::make_unique<SkinCopy>(root_ / "Skin");
  uikit::SetInstancePath(U16(std::string(HALBERD_TEST_BIN_DIR) + "/"));
  // Resources are read from the test's own copy, so PlacePages can edit a layout without touching
  // the built skin other tests use.
  uikit::SetResourcePath(U16(skin_->Folder().string() + "/"));

  libraries_ = std::make_unique<FakeLibraries>(&log_);
  // services_ gets plain pointers and lambdas that hold this, so the fixture's members must stay
  // alive for as long as the window uses them.
  services_.pageFactory = &factory_;
  services_.libraries = &libraries_->Manager();
  services_.readPointerSettings = [this] { log_.Add("pointer settings"); };
  services_.startThread = jobs_.Starter();
  services_.plainMessageBox = [this](const std::u16string& text, const std::u16string& caption) {
    log_.Add("box " + Utf8(text) + " / " + Utf8(caption));
  };
  services_.watchKernelDevices = false;
}

void UiTest::TearDown() {
  if (!host_) return;  // SetUp failed before the host was made
  // Comes first, because closing runs the waiting jobs and pumps messages, which needs the host
  // and the fakes.
  CloseMainFrame();
  platform::simbus::UnplugAll();
  host_->Pump();
  // Posted messages and the quit state are not held by the fixture, so leftovers would reach the
  // next test.
  uikit::runtime::ClearPostedMessages();
  uikit::runtime::ResetQuit();
  host_.reset();
  uikit::CPaintManagerUI::SetAllScale(100);
  SetLanguageTextLookup({});
  ResetLanguageManagerForTest();
  libraries_.reset();
  apptest::ResetAllStores();
  MacroDataRoot.Set({});
  ProgramFolder.Set({});
}

void UiTest::UsePages(const std::vector<DeviceModel>& models) {
  for (DeviceModel model : models) {
    factory_.RegisterDevicePage(
        model, [this, model](MainFrame* owner) -> DevicePage* { return new FakePage(owner, model, &log_); });
  }
  // The page's class name replaces the slot in the layout, and the factory entry above supplies
  // the FakePage for that model.
  skin_->PlacePages(models);
}

MainFrame* UiTest::OpenMainFrame() {
  frame_ = new MainFrame(services_);
  // Set before the window is created, so that messages arriving during creation are recorded too.
  frame_->SetMessageObserver([this](uikit::UINT msg, uikit::WPARAM wParam, uikit::LPARAM lParam) {
    messages_.push_back({msg, {wParam, lParam}});
  });
  frameWindow_ = frame_->CreateMainWindow();
  EXPECT_NE(frameWindow_, nullptr);
  host_->Pump();
  return frame_;
}

void UiTest::CloseMainFrame() {
  // A test may have closed the window itself, and then frame_ must not be used; the pointers are
  // only cleared. That also makes a second call harmless.
  if (frameWindow_ != nullptr && uikit::IsWindow(frameWindow_)) {
    // Jobs the test left waiting run now, as job threads would.
    while (jobs_.RunNext()) {
    }
    frame_->Close(1);
    host_->Pump();
  }
  frame_ = nullptr;
  frameWindow_ = nullptr;
}

// Gives null when no window is open, when the model has no page, and when its page is not a
// FakePage.
FakePage* UiTest::Page(DeviceModel model) const {
  return frame_ != nullptr ? dynamic_cast<FakePage*>(frame_->Page(model)) : nullptr;
}

// Returns the matching message numbers as decimal text in order of arrival, without their
// parameters, so a test can compare sequence and count.
std::vector<std::string> UiTest::Messages(std::initializer_list<unsigned> numbers) const {
  std::vector<std::string> out;
  for (const auto& [msg, params] : messages_) {
    for (unsigned n : numbers) {
      if (msg == n) out.push_back(std::to_string(msg));
    }
  }
  return out;
}

void UiTest::SendFromPage(DeviceModel model, const std::u16string& type, int lParam) {
  FakePage* page = Page(model);
  ASSERT_NE(page, nullptr);
  frame_->GetPaintManager().SendNotify(page, type, 0, lParam, true);
  // Pumping here handles what the notification queued before the test goes on to its checks.
  host_->Pump();
}

bool UiTest::ProgressOpen() const { return uikit::FindWindowByClass(u"ReadProgress") != nullptr; }

}  // namespace uitest
