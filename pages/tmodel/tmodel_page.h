#pragma once
// The settings page of a T-model mouse (T402, T417, T530): profiles with their button
// assignments, DPI stages with values and colours, report rate, lighting, fire keys, desktop
// pointer settings, device image export and import and factory profiles.
//
// One implementation serves the family; a traits struct gives a model its names, store, device
// calls and differences (see t402/t402_traits.h). The model-named page classes derive from
// TModelPage<Traits> and add nothing of substance.
//
// Threads. The UI thread runs BuildPage, Notify and every routine that touches controls. A device
// job's thread runs ReadAllFromDevice and WriteToDevice (and, inside the write, the reset
// callback); the library's watcher thread runs the change callback. Those threads change the
// model's store and call the device library, and hand every control change to the UI thread
// (PostUi). A device arrival's read runs on a job thread as well.
//
// Every change is written at once: the page sends the queued notification of its model
// ("WRITE_T402DATA") with a write kind, and the main window starts a write job that calls
// WriteToDevice(kind).
//
// What a model's traits give (the concept TModelTraits in tmodel_traits.h; T402Traits is one
// complete set):
// - names: kModel, kSuffix (control names carry it), kLayout, kResetButton (the factory profile
//   buttons' pattern), kLedModes (the lighting mode options in mode order), kFireTabItem and
//   kLedTabItem (items of "Setting_switch_<model>");
// - features: kHasLightStrip (the T402's light-strip tab and kinds), kHasResetHandshake (the
//   library reopens a restarted mouse and calls back; without it the panel stays disabled after
//   a restart until the mouse arrives again);
// - stores: Settings(), DeviceMacros(), ResetPending(), and on the store ProfileCount,
//   ProfileList, ProfileLists, LightAll/SetLightAll, ClearBeforeRead, StoreLayout;
// - device calls: Ids, LoadMacroStores, InitMCUDevice, ReadDeviceData, SetCallBack,
//   SetResetCallBack, SaveImage, WriteImage, GetFireKey, the Read... and Write... operations,
//   ReadLayoutParts and ReadLighting (what a read adds after the profiles), WriteModelKind (the
//   model's own kinds above 11), FactoryProfileOfKind / FactoryWriteKind, RestartsMouse;
// - KeyText: the model's button assignment text.
// Optional (tmodel_traits.h): kReadDelayMs (the read waits before it opens the mouse),
// kNotConnectedMessage (images go only to the open mouse, else this message), and
// kFactoryKindUsesChosenFile (one write kind for the factory profile the user clicked last).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/stores/device_settings.h"
#include "app/ui/device_page.h"
#include "pages/common/subpages.h"
#include "pages/common/ui_tasks.h"
#include "pages/tmodel/fire_keys.h"
#include "pages/tmodel/tmodel_traits.h"
#include "uikit/uikit.h"

namespace pages {

template <class Traits>
class TModelPage : public DevicePage {
  static_assert(TModelTraits<Traits>, "the traits lack a member the T-model page needs (see tmodel_traits.h)");

 public:
  using Store = typename Traits::Store;

  // Write kinds shared by the T-models; the model's own kinds come from its traits.
  enum WriteKind {
    kWriteKeyMode = 1,
    kWriteCpi = 2,
    kWriteProfileKey = 3,
    kWriteFireKey1 = 4,  // 4, 5, 6: fire keys 1 to 3
    kWriteReportRate = 7,
    kWriteLighting = 8,
    kWriteExport = 10,
    kWriteImport = 11,
  };

  // `owner` is the main window (null in tests that host the page in a window of their own; the
  // page's own window is then the owner of its dialogs and sub-pages).
  explicit TModelPage(MainFrame* owner);
  ~TModelPage() override;

  // ---- the kit's hooks ----
  void BuildPage() override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override;
  void Notify(uikit::TNotifyUI& msg) override;
  // ---- device side (job threads) ----
  // Opens the mouse, reads it into the store, registers the change callback and queues a redraw.
  // False when the mouse could not be opened or read.
  bool ReadAllFromDevice() override;
  // Runs one write kind; after the kinds that restart the mouse, waits for it (see OnDeviceReset).
  bool WriteToDevice(int kind) override;
  // The library's callbacks; `user` is the page.
  static void OnDeviceEvent(int* keyMode, int* cpiStage, void* user);
  static void OnDeviceReset(int* failed, void* user);

  // ---- redraw (UI thread) ----
  // Enables or disables the panel and redraws every panel from the store; a model page that has
  // panels of its own redraws them after these.
  virtual void RefreshPage();
  void ResetTabLabels();
  void ShowProfile();
  void ShowFireKeys();
  void ShowCpiStages();
  void ShowPointerSettings();
  void ShowLighting();
  void HoverKeyIcon(bool entering, int i);

  int KeyCount() const { return m_iKeyCount; }
  const std::vector<std::u16string>& DpiValueTable() const { return m_aDpiValueTable; }
  bool SingleProfileTab() const { return m_bSingleProfileTab; }
  // The stage of the latest value or colour change still waiting for its write; -1 for none.
  int PendingCpiStage() const {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_aPendingCpiStages.empty() ? -1 : m_aPendingCpiStages.back();
  }
  std::u16string ImagePath() const;
  uikit::CControlUI* FirePanelControl() const { return m_pFirePanelControl; }

 protected:
  // A page that comes into view (its device chosen in the main window) redraws its pointer panel:
  // the pointer settings are the desktop's, shared by every page, and another page may have
  // changed them meanwhile.
  void OnShown() override;

  // ---- UI thread ----
  template <class T = uikit::CControlUI>
  T* Find(std::u16string_view name) const;
  template <class T = uikit::CControlUI, class... Args>
  T* FindNamed(std::u16string_view pattern, Args... args) const;
  void SendWrite(int kind);
  // Enables or disables the device panel; either way the edit kept for a job (below) is let go.
  void SetPanelEnabled(bool enabled);
  // After a write that did not read the mouse again: enables the panel when the mouse is connected,
  // and redraws the pointer panel, which a factory profile sets back to its defaults even when no
  // image reached the mouse.
  void EnablePanelAgain();
  // Greys the device panel while a write job runs, all but the edit the user is typing in: it
  // keeps its focus and its keys (an edit that writes as it is typed asks for its next write while
  // this one runs), until it loses the focus or the panel is enabled or disabled again.
  void DisablePanelForJob();
  void ReleaseKeptEdit();
  void SelectTabLabel(std::u16string_view name);
  std::vector<std::u16string> TabLabelNames() const;
  void ShowLedTab();
  void ShowReportRate(int code);
  // Clicks and changes.
  void OnClick(uikit::CControlUI& sender, const uikit::CDuiString& name);
  void OnSelectChanged(uikit::CControlUI& sender, const uikit::CDuiString& name);
  void OnValueChanged(uikit::CControlUI& sender, const uikit::CDuiString& name);
  void OnValueChanging(uikit::CControlUI& sender, const uikit::CDuiString& name);
  void OnTextChanged(uikit::CControlUI& sender, const uikit::CDuiString& name);
  void OnKillFocus(uikit::CControlUI& sender, const uikit::CDuiString& name);
  void OnHover(bool entering, const uikit::CDuiString& name);
  void ChooseProfile(int profile, bool fromOption);
  void ClickReportRateIcon(int n);
  void OpenKeyDialog(int keyIndex, std::u16string_view labelName);
  void ChooseExportFile();
  void ChooseImportFile();
  // Notes factory profile n (0 to 2) for the shared factory write kind (kFactoryKindUsesChosenFile).
  void ChooseFactoryFile(int n);
  void RequestFireKeyWrite(int k);
  void ChangeCpiCount();
  void SelectCpiStage(int n);
  void ChangeCpiValue(int n);
  void ChooseCpiColor(int n);
  // Notes stage n (1-based) for the next stage write.
  void QueueCpiStage(int n);
  // Applies MouseSystemSettings (or the defaults with `reset`); shows the values in force again when
  // the desktop did not take them, and the panel's notes.
  void ApplyPointerSettings(bool reset = false);
  // The number (1-based) at the end of or inside `name` when it matches `pattern` with one "%d"
  // (and "%s" for the suffix) for a number from 1 to `max`; 0 otherwise.
  int MatchNumbered(std::u16string_view name, std::u16string_view pattern, int max) const;

  // ---- device side ----
  // The model's own write kinds (above 11, other than its factory profiles); by default its traits'
  // WriteModelKind. A model page overrides it for kinds that need the page's own state.
  virtual bool WriteOwnKind(int kind);
  bool WriteFireKey(int k);
  bool ExportImageFile();
  bool ApplyImageFile(const std::u16string& path, bool skipCheck);
  bool ApplyFactoryProfile(int n);
  void HandleDeviceEvent(int keyMode, int cpiStage);
  void HandleDeviceReset(int failed);
  // The number of profiles the connected mouse keeps (0 when not known).
  int ProfileCount() const;

  // The window that owns the page's dialogs and sub-pages.
  uikit::HWND OwnerWindow() const;
  // Any thread: runs `task` later on the UI thread, after the work posted before it.
  void PostUi(std::function<void()> task);
  // Job thread: shows the message box with `text` (a text id or the text itself) on the UI thread
  // and waits until it is closed, or until the window closes without showing it.
  void ShowMessageAndWait(std::u16string_view text);
  // Any thread: shows the message box with `text` (a text id) on the UI thread, without waiting.
  void PostMessageBox(std::u16string_view text);
  // Job thread: tells the user (once per write job) that write `kind` failed, unless the page shows
  // its mouse as lost by the time the message would show and the re-read after the failure did
  // not open it (`mouseThere`).
  void TellWriteFailed(int kind, bool mouseThere = false);
  // Job thread: refuses an image file that is not an image of this mouse, with its message.
  void TellImageRefused(const std::u16string& path, const std::string& why);

  UiTaskQueue m_tasks{*this};

  std::atomic<bool> m_bRateResetPending{false};
  // The factory profile (0 to 2) of the reset button clicked last (kFactoryKindUsesChosenFile).
  std::atomic<int> m_iChosenFactory{0};
  std::atomic<int> m_iKeyCount{0};
  // Set once a damaged stored configuration has been answered with the first factory profile and
  // the image reached the mouse, until the mouse is read successfully or is found damaged again:
  // a damaged read right after a restore does not restore again (the factory file itself would be
  // the problem), so a mouse that such a file breaks does not restart over and over. A restore cut
  // short (the mouse pulled, a transfer failed) leaves it clear: the next damaged read tries again.
  std::atomic<bool> m_bFactoryRestoreTried{false};
  // Set when the running write job has told the user of its failure already (a message box).
  std::atomic<bool> m_bFailureShown{false};
  // Set by a read that opened the mouse (whether or not it could read it).
  std::atomic<bool> m_bReadOpened{false};
  // The memory layout of the mouse the last read opened (1 new, 0 old; -1 before any): the images
  // that may go to it (TraitsWithLayoutImages).
  std::atomic<int> m_iMouseLayout{-1};
  // Counts the write requests the page has sent: a write job that failed re-reads the mouse only
  // when no edit came after it started, as a re-read replaces the store that later edits changed.
  std::atomic<unsigned> m_iWriteRequests{0};
  std::atomic<bool> m_bCallbackRegistered{false};
  // Set while a read answers a damaged stored configuration with the first factory profile: the
  // mouse has just been opened, so a model whose image writes need a connected page writes it.
  std::atomic<bool> m_bRestoringAfterRead{false};

  mutable std::mutex m_dataMutex;  // guards the members below that job threads read
  // The image file last chosen or applied (ImagePath), and the files that the export and the
  // import of the device image use: one each, so that a request that waits for a running job
  // still uses the file chosen for it.
  std::u16string m_sImagePath;
  std::u16string m_sExportPath;
  std::u16string m_sImportPath;
  std::array<std::optional<FireKeyChange>, kFireKeyCount> m_aFireRequest;
  // Edits waiting for their write, in edit order: the (profile, key) of each changed button and
  // the 1-based stages whose value or colour changed. The main window keeps one request per write
  // kind while a job runs, so the write of a kind takes every edit of that kind made until then.
  std::vector<std::pair<int, int>> m_aPendingKeys;
  std::vector<int> m_aPendingCpiStages;

  struct TabImages {
    std::u16string normal;
    std::u16string pushed;
  };
  std::map<std::u16string, TabImages> m_aTabImages;
  uikit::DWORD m_dwTabSelectedTextColor = 0;
  uikit::DWORD m_dwTabTextColor = 0;
  std::vector<std::u16string> m_aDpiValueTable;
  bool m_bSingleProfileTab = false;

  // The edit DisablePanelForJob left enabled (UI thread only); null when none.
  uikit::CControlUI* m_pKeptEdit = nullptr;

  // Sub-pages made by CreateControl (null when their part of the program is not there).
  uikit::CControlUI* m_pFirePanelControl = nullptr;
  IFireKeyPanel* m_pFirePanel = nullptr;
  ILightStripPanel* m_pLightStrip = nullptr;
};

}  // namespace pages
