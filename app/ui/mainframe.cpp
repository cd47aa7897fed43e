#include "app/ui/mainframe.h"

#include <set>

#include "app/binding/dll_function_manager.h"
#include "app/macros/data_file_manager.h"
#include "app/pointer/mouse_system_settings.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/device_page.h"
#include "app/ui/language.h"
#include "app/ui/mainframe_messages.h"
#include "app/ui/message_box.h"
#include "app/ui/page_factory.h"
#include "app/ui/readprogress.h"
#include "platform/clock.h"
#include "platform/devicewatch.h"
#include "platform/hid.h"
#include "platform/trace.h"
#include "productline/device_ids.h"
#include "uikit/uikit.h"

namespace {

using namespace mainframe;

constexpr int kWindowWidth = 1310;
constexpr int kWindowHeight = 749;
constexpr uikit::DWORD kWindowExStyle = 0x00060000;  // WS_EX_APPWINDOW | WS_EX_STATICEDGE
constexpr int kProgressWidth = 544;
constexpr int kProgressHeight = 394;
constexpr int kWideScreenWidth = 2560;
constexpr int kWideScreenScale = 150;
constexpr uint32_t kLostT402DelayMs = 100;
// A device that restarts is back within a few seconds; one still away after this long has not come
// back from its restart. The window timers of the restarts are this base plus the model's index.
constexpr uikit::UINT kRestartLimitMs = 10000;
constexpr uikit::UINT kRestartTimerBase = 0x4852;

// Opens the device of `model` again through its library; true when it is there. `expected` says
// whether a device that does not open is expected (one away while it restarts).
bool OpenDevice(DLLFunctionManager* libs, DeviceModel model, const ExpectedResult& expected = kOnlySuccessExpected) {
  using namespace productline;
  const DeviceIdsRecord ids = DeviceIds.Copy();
  switch (model) {
    case DeviceModel::K27:
      return libs->InitMCUDevice.Expecting(expected, kMakerVendorId, kKeyboardProductId) == 0;
    case DeviceModel::R8X:
      return libs->InitMCUDevice_R8X.Expecting(expected, kMakerVendorId, kR8xProductId) == 0;
    case DeviceModel::R8X_Driver: {
      const std::array<uint8_t, 4> start = DriverTempData.Copy();
      return libs->InitMCUDevice_R8X_Driver.Expecting(expected, kMakerVendorId, kR8xProductId, start[0], start[1],
                                                      start[2], start[3]) == 0;
    }
    case DeviceModel::T402: {
      const int fireTab = DeviceSettings_T402.Lock()->FireTabVisible;
      return libs->InitMCUDevice_T402.Expecting(expected, ids.T402Vid, ids.T402Pid, fireTab) == 0;
    }
    case DeviceModel::T417: {
      const int fireTab = DeviceSettings_T417.Lock()->FireTabVisible;
      return libs->InitMCUDevice_T417.Expecting(expected, ids.T417Vid, ids.T417Pid, fireTab) == 0;
    }
    case DeviceModel::T530: {
      const int fireTab = DeviceSettings_T530.Lock()->FireTabVisible;
      return libs->InitMCUDevice_T530.Expecting(expected, ids.T530Vid, ids.T530Pid, fireTab) == 0;
    }
  }
  return false;
}

std::u16string LanguageOptionName(int index) { return u"language_" + platform::FromUtf8(std::to_string(index)); }

}  // namespace

MainFrame::MainFrame() : MainFrame(Services{}) {}

MainFrame::MainFrame(Services services)
    : m_services(std::move(services)),
      m_pFactory(m_services.pageFactory != nullptr ? m_services.pageFactory : &PageFactory::Program()),
      m_pLibraries(m_services.libraries) {
  // The macro files live in the user's own data folder, created private (mode 0700).
  InitMacroDataRoot();
  ProgramFolder.Set(std::filesystem::path(platform::ToUtf8(uikit::GetInstancePath())));
}

MainFrame::~MainFrame() { uikit::PostQuitMessage(0); }

uikit::HWND MainFrame::CreateMainWindow() {
  return Create(nullptr, u"Halberd", uikit::UI_WNDSTYLE_FRAME, kWindowExStyle, 0, 0, kWindowWidth, kWindowHeight);
}

uikit::LPCTSTR MainFrame::GetWindowClassName() const { return u"Halberd"; }

uikit::CDuiString MainFrame::GetSkinFile() { return u"XML\\main_frame.xml"; }

uikit::CDuiString MainFrame::GetSkinFolder() { return u"res\\Skin\\"; }

uikit::UILIB_RESOURCETYPE MainFrame::GetResourceType() const { return uikit::UILIB_FILE; }

void MainFrame::OnFinalMessage(uikit::HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

DLLFunctionManager* MainFrame::Libraries() {
  if (m_pLibraries == nullptr) m_pLibraries = DLLFunctionManager::GetInstance();
  return m_pLibraries;
}

// ---- page factory ----

uikit::CControlUI* MainFrame::CreateControl(const uikit::CDuiString& pstrClass) {
  const std::optional<DeviceModel> model = ModelForPageClassName(pstrClass);
  if (!model) return nullptr;
  DevicePage* page = m_pFactory->CreateDevicePage(pstrClass, this);
  if (page == nullptr) return nullptr;
  m_pages[ModelIndex(*model)] = page;
  return page;
}

// ---- set-up ----

void MainFrame::BuildPages() {
  if (m_bPagesBuilt) return;
  m_bPagesBuilt = true;
  for (DevicePage* page : m_pages) {
    if (page != nullptr) page->Build();
  }
}

void MainFrame::BuildNextPageOrRead(int operation) {
  for (DevicePage* page : m_pages) {
    // A page not in the window's tree cannot be built (and is built when it joins): skipping it
    // keeps this from posting itself for ever.
    if (page != nullptr && !page->IsBuilt() && page->GetManager() != nullptr) {
      page->Build();
      uikit::PostMessage(GetHWND(), kMsgBuildNextPage, 0, operation);
      return;
    }
  }
  m_bPagesBuilt = true;
  StartDeviceThread(kJobAllPages, &MainFrame::ReadThreadProc, operation);
}

void MainFrame::InitWindow() {
  if (uikit::GetFullScreenWidth() > kWideScreenWidth) uikit::CPaintManagerUI::SetAllScale(kWideScreenScale);

  auto* options = dynamic_cast<uikit::CContainerUI*>(m_pm.FindControl(u"language_option"));
  const int optionCount = options != nullptr ? options->GetCount() : 0;
  uikit::CControlUI* first = m_pm.FindControl(u"language_1");
  if (optionCount >= 1 && first != nullptr) {
    SetLanguage(first->GetUserData());
    CurrentLanguageName.Set(GetLanguageText(first->GetText()));
    SetWindowText(GetLanguageText(u"*088"));
  }
  {
    auto fonts = LanguageFontMap.Lock();
    for (int i = 1; i <= optionCount; ++i) {
      uikit::CControlUI* option = m_pm.FindControl(LanguageOptionName(i));
      if (option == nullptr) continue;
      const uikit::TFontInfo* font = m_pm.GetFontInfo(option->GetFont());
      (*fonts)[option->GetFont()] =
          LanguageFont{font->sFontName, font->iSize, font->bBold, font->bUnderline, font->bItalic};
    }
  }

  CenterWindow();
  ShowWindow(true, true);
  m_taskRunnerId =
      SetDeviceTaskRunner([this](DeviceModel model, DeviceTask task) { RunDeviceTask(model, std::move(task)); });
  ReadDeviceIdLabels();
  RegisterDeviceNotify();
  // The layout starts with "No device connected"; the device list is filled as the start-up read
  // finds each device (not here: asking the libraries and the bus would delay the first paint).
}

int MainFrame::ParseDecimal(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -value : value);
}

void MainFrame::ReadDeviceIdLabels() {
  auto ids = DeviceIds.Lock();
  const std::pair<const char16_t*, int*> labels[] = {{u"pid_T402", &ids->T402Pid}, {u"vid_T402", &ids->T402Vid},
                                                     {u"pid_T417", &ids->T417Pid}, {u"vid_T417", &ids->T417Vid},
                                                     {u"pid_T530", &ids->T530Pid}, {u"vid_T530", &ids->T530Vid}};
  for (const auto& [name, field] : labels) {
    if (uikit::CControlUI* label = m_pm.FindControl(name)) *field = ParseDecimal(label->GetText());
  }
}

void MainFrame::RegisterDeviceNotify() {
  if (m_deviceWatchId != 0) return;
  // Arrival and removal are raised on the thread of their source; the window handles them on the
  // UI thread, as posted device-change messages.
  const uikit::HWND window = GetHWND();
  m_deviceWatchId = platform::devicewatch::Subscribe([window](const platform::devicewatch::Event& event) {
    const uikit::WPARAM code =
        event.change == platform::devicewatch::Change::Arrived ? kDbtDeviceArrival : kDbtDeviceRemoveComplete;
    uikit::PostMessage(window, uikit::WM_DEVICECHANGE, code, kDbtDevtypDeviceInterface);
  });
  if (m_services.watchKernelDevices) m_bKernelMonitor = platform::devicewatch::StartKernelMonitor();
}

// ---- language ----

void MainFrame::SetLanguage(const uikit::CDuiString& file) {
  GetLanguageManager(file);
  LoadLanguageFile(file);
  SetWindowText(GetLanguageText(u"*088"));
  ModifierKeyNames.Set({GetLanguageText(u"*015"), GetLanguageText(u"*016"), GetLanguageText(u"*017"),
                        GetLanguageText(u"*195"), GetLanguageText(u"*196")});
  m_pm.NeedUpdate();
  m_pm.Invalidate();
}

void MainFrame::SwitchLanguageByOption(uikit::COptionUI* option) {
  SetLanguage(option->GetUserData());
  CurrentLanguageName.Set(GetLanguageText(option->GetText()));
  const int fontId = option->GetFont();
  if (m_pm.HasFont(fontId)) {
    const uikit::TFontInfo chosen = *m_pm.GetFontInfo(fontId);
    m_pm.SetDefaultFont(chosen.sFontName, chosen.iSize, chosen.bBold, chosen.bUnderline, chosen.bItalic);
    m_pm.NeedUpdate();
    m_pm.Invalidate();
    // The language options keep their own fonts; every other font takes the chosen face.
    const std::map<int, LanguageFont> kept = LanguageFontMap.Copy();
    for (int id : m_pm.GetFontIds()) {
      if (kept.count(id) != 0) continue;
      const uikit::TFontInfo own = *m_pm.GetFontInfo(id);
      m_pm.AddFont(id, chosen.sFontName, own.iSize, own.bBold, own.bUnderline, own.bItalic);
    }
  }
  Broadcast(DeviceNotifyNames::ChangeLanguageProfile);
}

void MainFrame::SwitchLanguageByCombo() {
  auto* combo = dynamic_cast<uikit::CComboUI*>(m_pm.FindControl(u"language_combo"));
  if (combo == nullptr) return;
  uikit::CControlUI* item = combo->GetItemAt(combo->GetCurSel());
  if (item == nullptr) return;
  if (GetLanguageManager(item->GetUserData()) != nullptr) LoadLanguageFile(item->GetUserData());
  CurrentLanguageName.Set(item->GetText());
  m_pm.NeedUpdate();
  m_pm.Invalidate();
}

// ---- notifications ----

void MainFrame::Broadcast(std::u16string_view type) {
  uikit::TNotifyUI msg;
  msg.sType = uikit::CDuiString(type);
  m_pm.SendNotify(msg, true);
}

void MainFrame::Notify(uikit::TNotifyUI& msg) {
  const uikit::CDuiString& type = msg.sType;
  const uikit::CDuiString name = msg.pSender != nullptr ? msg.pSender->GetName() : uikit::CDuiString();
  if (type == u"click") {
    if (name == u"closebtn") {
      Close(1);
    } else if (name == u"minbtn") {
      SendMessage(uikit::WM_SYSCOMMAND, uikit::SC_MINIMIZE, 0);
    } else if (name.rfind(u"language_", 0) == 0) {
      auto* options = dynamic_cast<uikit::CContainerUI*>(m_pm.FindControl(u"language_option"));
      const int optionCount = options != nullptr ? options->GetCount() : 0;
      for (int i = 1; i <= optionCount; ++i) {
        if (name != LanguageOptionName(i)) continue;
        if (auto* option = dynamic_cast<uikit::COptionUI*>(msg.pSender)) SwitchLanguageByOption(option);
        break;
      }
    }
  } else if (type == u"itemselect") {
    if (name == u"language_combo") {
      SwitchLanguageByCombo();
    } else if (name == u"device_combo") {
      auto* combo = dynamic_cast<uikit::CComboUI*>(msg.pSender);
      auto* tabs = dynamic_cast<uikit::CTabLayoutUI*>(m_pm.FindControl(u"tab_switch"));
      if (combo != nullptr && !m_bSelectingDevice) {
        if (uikit::CControlUI* item = combo->GetItemAt(combo->GetCurSel())) m_sChosenDevice = item->GetUserData();
      }
      if (combo != nullptr && tabs != nullptr) tabs->SelectItem(combo->GetCurSel());
    }
  } else if (msg.pSender == nullptr && type == DeviceNotifyNames::UpdateProfile) {
    RefreshDeviceView();
  } else if (type == u"windowinit") {
    uikit::PostMessage(GetHWND(), kMsgBuildNextPage, 0, msg.lParam);
  } else if (const std::optional<int> jobModel = WriteJobModelForNotification(type)) {
    RequestWrite(*jobModel, static_cast<int>(msg.lParam));
  }
}

// ---- messages ----

uikit::LRESULT MainFrame::HandleMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam) {
  if (m_observer) m_observer(uMsg, wParam, lParam);
  switch (uMsg) {
    case uikit::WM_NCLBUTTONDBLCLK:
      // A double click on the caption does not maximise the window.
      return 0;
    case uikit::WM_DEVICECHANGE:
      BuildPages();
      if (lParam == kDbtDevtypDeviceInterface) {
        if (wParam == kDbtDeviceArrival) {
          // While the T402 mouse restarts, arrivals wait: the restart's own read comes first.
          if (DeviceResetPending_T402.load() == 0) {
            OnDeviceArrived();
          } else {
            m_bArrivalPending = true;
          }
        } else if (wParam == kDbtDeviceRemoveComplete) {
          OnDeviceRemoved();
        }
      }
      return 1;
    case kMsgRunQueuedWork:
      RunQueuedWork();
      return 0;
    case kMsgDeviceRead:
      RefreshDeviceView();
      return 0;
    case kMsgBuildNextPage:
      BuildNextPageOrRead(static_cast<int>(lParam));
      return 0;
    case kMsgJobEnded: {
      bool jobEnded = false;
      if (m_progressJob != 0 && m_ledger->HasEnded(m_progressJob)) {
        if (m_pProgress != nullptr) uikit::PostMessage(m_pProgress->GetHWND(), kMsgJobEnded, wParam, lParam);
        m_pProgress = nullptr;
        m_progressJob = 0;
        jobEnded = true;
      }
      // The window hears the broadcast too, after the notifications queued before it (a lost
      // device's): it then shows the device list as the pages' connected flags now are.
      Broadcast(DeviceNotifyNames::UpdateProfile);
      if (jobEnded) OnJobEnded();
      break;
    }
    case uikit::WM_TIMER:
      if (wParam >= kRestartTimerBase && wParam < kRestartTimerBase + kDeviceModelCount) {
        EndOverdueRestart(kAllDeviceModels[wParam - kRestartTimerBase]);
        return 0;
      }
      break;
    case uikit::WM_DESTROY:
      ShutDown();
      break;
    default:
      if (const std::optional<std::u16string_view> notification = NotificationForMessage(uMsg)) {
        Broadcast(*notification);
      }
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// ---- device jobs ----

bool MainFrame::Busy() const { return m_progressJob != 0 || m_bConfirmingWrite || m_taskJob != 0; }

std::vector<std::pair<int, int>> MainFrame::PendingWrites() const {
  std::vector<std::pair<int, int>> writes;
  for (const PendingRequest& request : m_pending) {
    if (request.task == nullptr) writes.emplace_back(request.jobModel, request.writeKind);
  }
  return writes;
}

int MainFrame::PendingTasks() const {
  int tasks = 0;
  for (const PendingRequest& request : m_pending) tasks += request.task != nullptr ? 1 : 0;
  return tasks;
}

void MainFrame::RequestWrite(int jobModel, int writeKind) {
  if (m_bClosing) return;
  if (Busy()) {
    // Kept, not lost: the request runs when the running job has ended. A repeated request for the
    // same page and write kind is kept once.
    for (const PendingRequest& waiting : m_pending) {
      if (waiting.task == nullptr && waiting.jobModel == jobModel && waiting.writeKind == writeKind) return;
    }
    m_pending.push_back(PendingRequest{jobModel, writeKind, std::nullopt, nullptr});
    return;
  }
  RunWrite(jobModel, writeKind);
}

void MainFrame::RunDeviceTask(DeviceModel model, DeviceTask task) {
  QueueTask(model, std::make_shared<DeviceTask>(std::move(task)));
}

void MainFrame::QueueTask(std::optional<DeviceModel> model, std::shared_ptr<DeviceTask> shared) {
  if (m_bClosing) return;
  if (Busy()) {
    if (!shared->coalesceKey.empty()) {
      for (PendingRequest& waiting : m_pending) {
        if (waiting.task != nullptr && waiting.taskModel == model && waiting.task->coalesceKey == shared->coalesceKey) {
          waiting.task = std::move(shared);
          return;
        }
      }
    }
    m_pending.push_back(PendingRequest{0, 0, model, std::move(shared)});
    return;
  }
  StartTask(model, shared);
}

void MainFrame::StartTask(std::optional<DeviceModel> model, const std::shared_ptr<DeviceTask>& task) {
  const uint64_t id = ++m_lastJob;
  const bool withPopup = task->showProgress;
  if (withPopup) {
    OpenProgressPopup(id);
  } else {
    m_taskJob = id;
  }
  DevicePage* page = model ? Page(*model) : nullptr;
  std::shared_ptr<JobLedger> ledger = m_ledger;
  const uikit::HWND window = GetHWND();
  auto body = [this, page, task, ledger, id, withPopup, window] {
    uikit::PostMessage(window, kMsgJobStarted, 0, kJobStartedParam);
    bool ok = true;
    if (task->work) {
      if (page != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(page->DeviceWorkMutex());
        ok = task->work();
      } else {
        ok = task->work();
      }
    }
    ledger->MarkEnded(id);
    PostToUiThread([this, task, ok, id, withPopup] {
      if (task->done) task->done(ok);
      if (!withPopup && m_taskJob == id) {
        m_taskJob = 0;
        OnJobEnded();
      }
    });
    // With the popup, the job's end closes it and starts what waits, after the completion above.
    if (withPopup) uikit::PostMessage(window, kMsgJobEnded, 0, kJobEndedParam);
  };
  JobThreadStarter start = m_services.startThread;
  if (!start) start = [this](std::function<void()> work) { return m_threads.Start(std::move(work)); };
  if (!start(std::move(body))) {
    platform::Trace("device task " + std::to_string(id) + " (" +
                    (model ? "model " + platform::ToUtf8(ModelSuffix(*model)) : std::string("main window")) +
                    "): the job thread could not be started");
    if (withPopup) {
      if (m_progressJob == id) CloseProgressPopup();
    } else {
      m_taskJob = 0;
    }
    if (task->done) task->done(false);
    OnJobEnded();
  }
}

void MainFrame::RunWrite(int jobModel, int writeKind) {
  if (jobModel == static_cast<int>(ModelIndex(DeviceModel::K27)) + 1) {
    // The box is modal over the main window, so nothing can close the window meanwhile; write
    // requests that come while it is open wait for the keyboard's job.
    m_bConfirmingWrite = true;
    if (m_services.plainMessageBox) {
      m_services.plainMessageBox(u"DefaultWriteK27Data!", u"dd");
    } else {
      ShowPlainMessageBox(GetHWND(), u"DefaultWriteK27Data!", u"dd");
    }
    m_bConfirmingWrite = false;
    if (m_bClosing) return;
  }
  StartDeviceThread(jobModel, &MainFrame::WriteThreadProc, writeKind);
}

void MainFrame::OnJobEnded() {
  if (m_bClosing) return;
  if (m_bArrivalPending && DeviceResetPending_T402.load() == 0) {
    m_bArrivalPending = false;
    OnDeviceArrived();
  }
  if (!m_pending.empty() && !Busy()) {
    PendingRequest next = std::move(m_pending.front());
    m_pending.pop_front();
    if (next.task != nullptr) {
      StartTask(next.taskModel, next.task);
    } else {
      RunWrite(next.jobModel, next.writeKind);
    }
  }
}

bool MainFrame::OpenProgressPopup(uint64_t job) {
  if (m_progressJob != 0) return false;
  m_progressJob = job;
  auto* popup = new ReadProgress(this);
  // A popup that cannot be made frees itself; the job still runs and ends as usual.
  // It shows without taking the keyboard: keys typed while a job runs stay with the edit they are
  // typed in.
  if (popup->Create(GetHWND(), u"ReadProgress", uikit::WS_POPUP | uikit::WS_VISIBLE,
                    uikit::WS_EX_TOPMOST | uikit::WS_EX_NOACTIVATE, 0, 0, kProgressWidth, kProgressHeight) != nullptr) {
    popup->CenterWindow();
    m_pProgress = popup;
  }
  return true;
}

void MainFrame::CloseProgressPopup() {
  if (m_pProgress != nullptr) m_pProgress->DestroyWindow();
  m_pProgress = nullptr;
  m_progressJob = 0;
}

bool MainFrame::StartDeviceThread(int model, DeviceThreadProc procedure, int operation) {
  auto job = std::make_shared<DeviceJob>();
  job->window = GetHWND();
  job->operation = operation;
  job->id = ++m_lastJob;
  job->ledger = m_ledger;
  job->readPointerSettings = m_services.readPointerSettings ? m_services.readPointerSettings
                                                            : std::function<void()>([] { ReadMouseSystemSettings(); });
  auto page = [this](DeviceModel m) { return m_pages[ModelIndex(m)]; };
  const std::optional<DeviceModel> single = mainframe::DeviceModelForJobModel(model);
  auto wanted = [&](DeviceModel m) { return model == kJobAllPages || single == m; };
  if (wanted(DeviceModel::K27)) job->keyboardPage = page(DeviceModel::K27);
  if (wanted(DeviceModel::R8X)) job->r8xPage = page(DeviceModel::R8X);
  if (wanted(DeviceModel::R8X_Driver)) job->r8xDriverPage = page(DeviceModel::R8X_Driver);
  if (wanted(DeviceModel::T402)) job->t402Page = page(DeviceModel::T402);
  if (wanted(DeviceModel::T417)) job->t417Page = page(DeviceModel::T417);
  if (wanted(DeviceModel::T530)) job->t530Page = page(DeviceModel::T530);

  const bool openedPopup = OpenProgressPopup(job->id);

  JobThreadStarter start = m_services.startThread;
  if (!start) start = [this](std::function<void()> body) { return m_threads.Start(std::move(body)); };
  const bool started = start([procedure, job] { procedure(job.get()); });
  if (!started) {
    platform::Trace("device job " + std::to_string(job->id) + " (model " + std::to_string(model) +
                    "): the job thread could not be started");
    if (openedPopup) CloseProgressPopup();
    return false;
  }
  return true;
}

unsigned MainFrame::ReadThreadProc(DeviceJob* job) {
  uikit::PostMessage(job->window, kMsgJobStarted, 0, kJobStartedParam);
  if (job->readPointerSettings) job->readPointerSettings();
  for (DevicePage* page : job->PagesInOrder()) {
    std::lock_guard<std::recursive_mutex> lock(page->DeviceWorkMutex());
    page->ReadAllFromDevice();
    // The device list is refreshed from the pages' connected flags only, so it may run while the
    // devices after this one are read.
    if (page->m_iConnected.load() == 1) uikit::PostMessage(job->window, kMsgDeviceRead, 0, 0);
  }
  if (job->ledger) job->ledger->MarkEnded(job->id);
  uikit::PostMessage(job->window, kMsgJobEnded, 0, kJobEndedParam);
  return 0;
}

unsigned MainFrame::WriteThreadProc(DeviceJob* job) {
  uikit::PostMessage(job->window, kMsgJobStarted, 0, kJobStartedParam);
  for (DevicePage* page : job->PagesInOrder()) {
    std::lock_guard<std::recursive_mutex> lock(page->DeviceWorkMutex());
    page->WriteToDevice(job->operation);
  }
  if (job->ledger) job->ledger->MarkEnded(job->id);
  uikit::PostMessage(job->window, kMsgJobEnded, 0, kJobEndedParam);
  return 0;
}

void MainFrame::WaitForJobs() { m_threads.JoinAll(); }

// ---- arrival and removal ----

void MainFrame::OnDeviceArrived() {
  // The reads run as a device job after the jobs already waiting; a page that is connected by the
  // time the job runs is not read again.
  const std::array<DevicePage*, kDeviceModelCount> pages = m_pages;
  const uikit::HWND window = GetHWND();
  auto task = std::make_shared<DeviceTask>();
  task->coalesceKey = u"device arrival";
  task->work = [pages, window] {
    for (DeviceModel model : kAllDeviceModels) {
      DevicePage* page = pages[ModelIndex(model)];
      // A page that waits for its device's restart is read on the device's return, though it may
      // still count as connected (the device was back before its removal was handled).
      if (page == nullptr || (page->m_iConnected.load() == 1 && !page->m_bRestarting.load())) continue;
      std::lock_guard<std::recursive_mutex> lock(page->DeviceWorkMutex());
      page->ReadAllFromDevice();
    }
    uikit::PostMessage(window, kMsgJobEnded, 0, kJobEndedParam);
    return true;
  };
  QueueTask(std::nullopt, std::move(task));
}

void MainFrame::OnDeviceRemoved() {
  using namespace productline;
  const std::array<DevicePage*, kDeviceModelCount> pages = m_pages;
  const uikit::HWND window = GetHWND();
  DLLFunctionManager* libs = Libraries();
  auto task = std::make_shared<DeviceTask>();
  task->coalesceKey = u"device removal";
  task->work = [pages, window, libs] {
    // Whether the device of a connected page still opens; a page that is not connected is left.
    auto stillThere = [&](DeviceModel model) {
      DevicePage* page = pages[ModelIndex(model)];
      if (page == nullptr || page->m_iConnected.load() != 1) return true;
      std::lock_guard<std::recursive_mutex> lock(page->DeviceWorkMutex());
      // A device that restarts leaves the bus for a while: not opening then is what is expected.
      // One that opens again is back already (its removal came late); its arrival, raised after
      // the removal and so handled as a job after this one, reads its page.
      if (OpenDevice(libs, model, page->OpenExpectation())) return true;
      if (model == DeviceModel::T402) platform::SleepMs(kLostT402DelayMs);
      return false;
    };
    for (DeviceModel model : {DeviceModel::K27, DeviceModel::R8X, DeviceModel::R8X_Driver, DeviceModel::T402,
                              DeviceModel::T417, DeviceModel::T530}) {
      if (!stillThere(model)) uikit::PostMessage(window, LostMessage(model), 0, 0);
    }
    uikit::PostMessage(window, kMsgJobEnded, 0, kJobEndedParam);
    return true;
  };
  QueueTask(std::nullopt, std::move(task));
}

// ---- device view ----

bool MainFrame::DeviceShownAsConnected(DeviceModel model) const {
  // A device that restarts stays on show, its page greyed, while it is away.
  if (DevicePage* page = Page(model)) return page->m_iConnected.load() == 1 || page->m_bRestarting.load();
  return false;
}

void MainFrame::WatchRestarts() {
  for (DeviceModel model : kAllDeviceModels) {
    const size_t i = ModelIndex(model);
    const bool restarting = m_pages[i] != nullptr && m_pages[i]->m_bRestarting.load();
    if (restarting == m_restartWatched[i]) continue;
    m_restartWatched[i] = restarting;
    const auto id = static_cast<uikit::UINT>(kRestartTimerBase + i);
    if (restarting) {
      SetTimer(id, kRestartLimitMs);
    } else {
      KillTimer(id);
    }
  }
}

void MainFrame::EndOverdueRestart(DeviceModel model) {
  const size_t i = ModelIndex(model);
  KillTimer(static_cast<uikit::UINT>(kRestartTimerBase + i));
  m_restartWatched[i] = false;
  DevicePage* page = m_pages[i];
  if (page == nullptr || !page->m_bRestarting.load()) return;
  DLLFunctionManager* libs = Libraries();
  const uikit::HWND window = GetHWND();
  auto task = std::make_shared<DeviceTask>();
  task->work = [page, model, libs, window] {
    if (page->m_bRestarting.load()) {
      if (OpenDevice(libs, model)) {
        page->ReadAllFromDevice();
      } else {
        platform::Trace(platform::ToUtf8(ModelSuffix(model)) + ": not back from its restart");
        page->m_bRestarting = false;
        uikit::PostMessage(window, LostMessage(model), 0, 0);
      }
    }
    uikit::PostMessage(window, kMsgJobEnded, 0, kJobEndedParam);
    return true;
  };
  QueueTask(model, std::move(task));
}

void MainFrame::RefreshDeviceView() {
  WatchRestarts();
  auto* combo = dynamic_cast<uikit::CComboUI*>(m_pm.FindControl(u"device_combo"));
  if (combo == nullptr) return;
  // A model without a page shows as connected while a device with its ids is on the bus.
  std::set<std::pair<int, int>> present;
  bool busRead = false;
  auto onBus = [&](int vid, int pid) {
    if (!busRead) {
      for (const platform::hid::DeviceInfo& info : platform::hid::Enumerate()) {
        present.insert({info.vendorId, info.productId});
      }
      busRead = true;
    }
    return present.count({vid, pid}) != 0;
  };
  const DeviceIdsRecord ids = DeviceIds.Copy();
  auto onBusOf = [&](DeviceModel model) {
    switch (model) {
      case DeviceModel::K27:
        return onBus(productline::kMakerVendorId, productline::kKeyboardProductId);
      case DeviceModel::R8X:
      case DeviceModel::R8X_Driver:
        return onBus(productline::kMakerVendorId, productline::kR8xProductId);
      case DeviceModel::T402:
        return onBus(ids.T402Vid, ids.T402Pid);
      case DeviceModel::T417:
        return onBus(ids.T417Vid, ids.T417Pid);
      case DeviceModel::T530:
        return onBus(ids.T530Vid, ids.T530Pid);
    }
    return false;
  };
  auto connected = [&](DeviceModel model) {
    if (Page(model) != nullptr) return DeviceShownAsConnected(model);
    return onBusOf(model);
  };

  int firstShown = -1;
  int chosenShown = -1;
  for (int i = 0; i < combo->GetCount(); ++i) {
    uikit::CControlUI* item = combo->GetItemAt(i);
    bool shown = false;
    for (DeviceModel model : kAllDeviceModels) {
      if (item->GetUserData() == ModelSuffix(model)) shown = connected(model);
    }
    item->SetVisible(shown);
    if (shown && firstShown < 0) firstShown = i;
    if (shown && chosenShown < 0 && !m_sChosenDevice.empty() && item->GetUserData() == m_sChosenDevice) {
      chosenShown = i;
    }
  }
  // The user's device shows whenever it is there (a device that restarts or is plugged in again
  // comes back to view); while it is away, the device shown stays, or the first one takes its place.
  const int selected = combo->GetCurSel();
  const bool selectedShown =
      selected >= 0 && combo->GetItemAt(selected) != nullptr && combo->GetItemAt(selected)->IsOwnVisible();
  int wanted = chosenShown >= 0 ? chosenShown : (selectedShown ? selected : firstShown);
  if (wanted >= 0 && m_sChosenDevice.empty()) m_sChosenDevice = combo->GetItemAt(wanted)->GetUserData();
  if (wanted != selected) {
    m_bSelectingDevice = true;
    if (wanted >= 0) {
      combo->SelectItem(wanted, true);
    } else {
      combo->SelectItem(-1, false);
    }
    m_bSelectingDevice = false;
  }
  if (uikit::CControlUI* tabs = m_pm.FindControl(u"tab_switch")) tabs->SetVisible(firstShown >= 0);
  if (uikit::CControlUI* none = m_pm.FindControl(u"device_none")) {
    none->SetVisible(firstShown < 0);
    // A device on the bus whose library could not be loaded (or lacks exports) is not "no device".
    // The program's own libraries are asked too, not only libraries the window was given.
    std::u16string missing;
    if (firstShown < 0) {
      for (DeviceModel model : kAllDeviceModels) {
        if (!onBusOf(model)) continue;
        DLLFunctionManager* libs = Libraries();
        if (libs->IsLibraryLoaded(model) && libs->UnboundExports(model).empty()) continue;
        if (!missing.empty()) missing += u", ";
        missing += platform::FromUtf8(DLLFunctionManager::LibraryFileName(model));
      }
    }
    auto* panel = dynamic_cast<uikit::CContainerUI*>(none);
    for (int i = 0; panel != nullptr && i < panel->GetCount(); ++i) {
      uikit::CControlUI* item = panel->GetItemAt(i);
      // The panel's title and hint are known by their layout texts; tagged once, as their texts change.
      if (item->GetUserData().empty() && item->GetText() == u"*900") item->SetUserData(u"none_title");
      if (item->GetUserData().empty() && item->GetText() == u"*920") item->SetUserData(u"none_hint");
      if (item->GetUserData() == u"none_title") item->SetText(missing.empty() ? u"*900" : u"*342");
      if (item->GetUserData() == u"none_hint") {
        item->SetText(missing.empty() ? std::u16string(u"*920") : GetLanguageText(u"*343") + u" " + missing);
      }
    }
  }
}

// ---- threads and shut-down ----

void MainFrame::PostToUiThread(std::function<void()> work) {
  uikit::HWND window = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_workMutex);
    if (m_bClosing) return;
    m_work.push_back(std::move(work));
    // Read under the lock: the UI thread clears the handle only after ShutDown has set m_bClosing.
    window = GetHWND();
  }
  uikit::PostMessage(window, kMsgRunQueuedWork, 0, 0);
}

void MainFrame::RunQueuedWork() {
  std::deque<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(m_workMutex);
    work.swap(m_work);
  }
  for (auto& item : work) item();
}

void MainFrame::ShutDown() {
  {
    std::lock_guard<std::mutex> lock(m_workMutex);
    m_bClosing = true;
  }
  m_pending.clear();
  m_bArrivalPending = false;
  ClearDeviceTaskRunner(m_taskRunnerId);
  m_taskRunnerId = 0;
  if (m_deviceWatchId != 0) platform::devicewatch::Unsubscribe(m_deviceWatchId);
  m_deviceWatchId = 0;
  if (m_bKernelMonitor) platform::devicewatch::StopKernelMonitor();
  m_bKernelMonitor = false;

  // The device libraries must not call into the pages any more, and every job must be over, before
  // the pages are freed with the control tree.
  const bool callbackPages = Page(DeviceModel::R8X) != nullptr || Page(DeviceModel::T402) != nullptr ||
                             Page(DeviceModel::T417) != nullptr || Page(DeviceModel::T530) != nullptr;
  if (callbackPages) {
    DLLFunctionManager* libs = Libraries();
    if (Page(DeviceModel::R8X) != nullptr) libs->Device_SetCallBack_R8X(nullptr, nullptr);
    if (Page(DeviceModel::T402) != nullptr) libs->Device_SetCallBack_T402(nullptr, nullptr);
    if (Page(DeviceModel::T417) != nullptr) libs->Device_SetCallBack_T417(nullptr, nullptr);
    if (Page(DeviceModel::T530) != nullptr) libs->Device_SetCallBack_T530(nullptr, nullptr);
  }
  WaitForJobs();
  {
    std::lock_guard<std::mutex> lock(m_workMutex);
    m_work.clear();
  }
  // The popup is owned by this window and has gone before it.
  m_pProgress = nullptr;
  m_progressJob = 0;
}
