#pragma once
// The program's main window. It builds "XML\main_frame.xml", makes one settings page for each
// page class name the layout holds (through the page factory), chooses the language, learns the
// T-model device ids from hidden labels of the layout, listens for HID arrival and removal, turns
// its private window messages into notifications for the pages, and runs the device jobs: the
// read of every page at start and one write per page request, each on a job thread behind the
// progress popup, and the device tasks of panels and dialogs and the handling of arrival and
// removal, each on a job thread without it. One device job runs at a time; the UI thread only
// starts them and shows what they did.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/stores/device_model.h"
#include "app/ui/device_tasks.h"
#include "app/ui/devicejob.h"
#include "uikit/window.h"

class DLLFunctionManager;
class DevicePage;
class PageFactory;
class ReadProgress;

namespace uikit {
class COptionUI;
}

class MainFrame : public uikit::WindowImplBase {
 public:
  // What the window uses from outside; empty members take the program's own.
  struct Services {
    // The page classes (null: PageFactory::Program()).
    const PageFactory* pageFactory = nullptr;
    // The device libraries (null: DLLFunctionManager::GetInstance(), on first use).
    DLLFunctionManager* libraries = nullptr;
    // Reads the desktop pointer settings into their store (empty: ReadMouseSystemSettings).
    std::function<void()> readPointerSettings;
    // Starts a job thread (empty: the window's own job threads).
    JobThreadStarter startThread;
    // Shows a plain modal message box (empty: ShowPlainMessageBox).
    std::function<void(const std::u16string& text, const std::u16string& caption)> plainMessageBox;
    // Whether the window starts the kernel's HID monitor (tests use the simulated bus only).
    bool watchKernelDevices = true;
  };

  MainFrame();
  explicit MainFrame(Services services);

  // Creates the window: no owner, caption "Halberd", at 0,0 with 1310 by 749 pixels.
  uikit::HWND CreateMainWindow();

  // ---- window ----
  uikit::LPCTSTR GetWindowClassName() const override;  // "Halberd"
  uikit::LRESULT HandleMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam) override;
  void OnFinalMessage(uikit::HWND hWnd) override;  // deletes the object
  void InitWindow() override;
  void Notify(uikit::TNotifyUI& msg) override;
  // The page factory of the layout builder.
  uikit::CControlUI* CreateControl(const uikit::CDuiString& pstrClass) override;

  // ---- language ----
  // Loads a language file ("English.xml"), sets the window title ("*088") and the modifier key
  // names, and lays the window out again.
  void SetLanguage(const uikit::CDuiString& file);

  // ---- device jobs ----
  // Starts a job for job model `model` (0: every page; 1 .. 6: K27, R8X, R8X_Driver, T402, T417,
  // T530) running `procedure` with the write kind `operation`, behind the progress popup (one is
  // opened when none is open). False when the job thread could not start: the popup it opened is
  // closed and the failure traced.
  bool StartDeviceThread(int model, DeviceThreadProc procedure, int operation);
  static unsigned ReadThreadProc(DeviceJob* job);
  static unsigned WriteThreadProc(DeviceJob* job);
  // Waits for every job thread started so far (shut-down, tests).
  void WaitForJobs();
  // Runs `task` for the page of `model` as a device job (device_tasks.h): at once when no job
  // runs, else after the jobs and write requests already waiting. UI thread only.
  void RunDeviceTask(DeviceModel model, DeviceTask task);

  // ---- device arrival and removal ----
  void RegisterDeviceNotify();
  // Both queue a device job without the progress popup: the arrival reads every page that is not
  // connected, the removal opens every connected device again and posts the lost message of each
  // that cannot be opened; each job then posts 1002. A waiting job of the same kind is replaced.
  void OnDeviceArrived();
  void OnDeviceRemoved();

  // ---- threads ----
  // Runs `work` on the UI thread after the messages already posted there. Safe from any thread;
  // dropped once the window is closing.
  void PostToUiThread(std::function<void()> work);

  // Whether the pages are built. The window is shown and painted with "No device connected"
  // before its pages build their controls: they are built before the start-up read and before
  // any device change is handled (a page made after that is built at once).
  bool PagesBuilt() const { return m_bPagesBuilt; }
  // Builds every page not built yet, at once.
  void BuildPages();

  // ---- state ----
  DevicePage* Page(DeviceModel model) const { return m_pages[ModelIndex(model)]; }
  ReadProgress* Progress() const { return m_pProgress; }
  // The write requests waiting for the running job, oldest first: {job model, write kind}.
  std::vector<std::pair<int, int>> PendingWrites() const;
  // The number of device tasks waiting for the running job.
  int PendingTasks() const;
  // Whether a device job (a read, a write, a task, an arrival or removal) runs or is about to.
  bool DeviceJobRunning() const { return Busy(); }
  bool ArrivalPending() const { return m_bArrivalPending; }
  // The device (its model's item user data in "device_combo", "T402") that the device choice
  // returns to whenever it is on show: the user's last choice, or the first device shown before
  // the user chose one. Empty until a device was shown.
  const std::u16string& ChosenDevice() const { return m_sChosenDevice; }

  // Sees every message before the window handles it (tests).
  using MessageObserver = std::function<void(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam)>;
  void SetMessageObserver(MessageObserver observer) { m_observer = std::move(observer); }

  // The decimal number a hidden id label holds: leading blanks, an optional sign and digits;
  // anything else ends the number, and a text without digits gives 0.
  static int ParseDecimal(const std::u16string& text);

 protected:
  ~MainFrame() override;                       // posts the quit message
  uikit::CDuiString GetSkinFile() override;    // "XML\main_frame.xml"
  uikit::CDuiString GetSkinFolder() override;  // "res\Skin\"
  uikit::UILIB_RESOURCETYPE GetResourceType() const override;

 private:
  DLLFunctionManager* Libraries();
  void Broadcast(std::u16string_view type);
  void OnJobEnded();
  void RequestWrite(int jobModel, int writeKind);
  void RunWrite(int jobModel, int writeKind);
  // Queues `task` (holding the page's device work lock of `model` when given) or starts it now.
  void QueueTask(std::optional<DeviceModel> model, std::shared_ptr<DeviceTask> task);
  void StartTask(std::optional<DeviceModel> model, const std::shared_ptr<DeviceTask>& task);
  bool OpenProgressPopup(uint64_t job);
  void CloseProgressPopup();
  bool Busy() const;
  void SwitchLanguageByOption(uikit::COptionUI* option);
  void SwitchLanguageByCombo();
  void ReadDeviceIdLabels();
  // Builds the next page not built yet and posts itself again; with every page built, starts the
  // start-up read.
  void BuildNextPageOrRead(int operation);
  void RefreshDeviceView();
  bool DeviceShownAsConnected(DeviceModel model) const;
  // Arms the time limit of each page's restart that has begun, and drops that of each restart
  // that is over.
  void WatchRestarts();
  // A restart that outlived its time limit: the page is read when its device opens now, and is
  // shown as lost otherwise.
  void EndOverdueRestart(DeviceModel model);
  void RunQueuedWork();
  void ShutDown();

  Services m_services;
  const PageFactory* m_pFactory;
  DLLFunctionManager* m_pLibraries;
  std::array<DevicePage*, kDeviceModelCount> m_pages{};
  // The pages whose restart has its time limit running (a window timer each).
  std::array<bool, kDeviceModelCount> m_restartWatched{};

  // The open progress popup and the job that opened it.
  ReadProgress* m_pProgress = nullptr;
  uint64_t m_progressJob = 0;
  uint64_t m_lastJob = 0;
  std::shared_ptr<JobLedger> m_ledger = std::make_shared<JobLedger>();
  JobThreads m_threads;

  // Write requests and device tasks that came while a job ran, oldest first; a write request is
  // kept once per job model and write kind.
  struct PendingRequest {
    int jobModel = 0;
    int writeKind = 0;
    std::optional<DeviceModel> taskModel;  // whose page's lock the task holds; none for the window's own
    std::shared_ptr<DeviceTask> task;      // null for a write request
  };
  std::deque<PendingRequest> m_pending;
  // The device task running without the progress popup (0: none).
  uint64_t m_taskJob = 0;
  int m_taskRunnerId = 0;
  // True while the keyboard write's message box is open (a job is about to start).
  bool m_bConfirmingWrite = false;
  // An arrival that could not be handled yet (a T402 restart was pending, or a page was busy).
  bool m_bArrivalPending = false;
  bool m_bPagesBuilt = false;
  bool m_bClosing = false;
  std::u16string m_sChosenDevice;
  // True while the window itself selects in "device_combo" (not the user's choice).
  bool m_bSelectingDevice = false;

  int m_deviceWatchId = 0;
  bool m_bKernelMonitor = false;

  std::mutex m_workMutex;
  std::deque<std::function<void()>> m_work;
  MessageObserver m_observer;
};
