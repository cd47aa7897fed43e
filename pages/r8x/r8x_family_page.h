#pragma once
// The settings page of an R8X-family mouse (R8X, R8X_Driver): two profiles with their button
// assignments, seven DPI stages, lighting, press-type and LED switches, rapid-fire count and time,
// desktop pointer settings, the write button, device image export and import, three factory
// profiles and a web link. One implementation serves the family; the model's traits
// (r8x_traits.h) give its names, stores, device calls and differences.
//
// The family keeps its settings in the device library's copy. Every change is stored in the
// model's store and set into the copy at once: the set runs as a device task (never on the UI
// thread), with a key per settings group, so that while a job runs only the newest request of a
// group waits. When it runs it compares the group's values in the store with what the copy holds
// (r8x_library_copy.h) and sets each value that differs, so every edit made meanwhile is set and
// nothing else is. The write button sets what is still not set (a set that failed) and commits the
// copy to the mouse (write kind 0, a write job), as do the image and factory profile kinds
// (r8x_traits.h has the table).
//
// Threads. The UI thread runs BuildPage, Notify and every routine that touches controls. A device
// job's thread runs ReadAllFromDevice and WriteToDevice; the R8X library's watcher thread runs the
// change callback. Those threads change the store and hand every control change to the UI thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/device_page.h"
#include "pages/common/subpages.h"
#include "pages/common/ui_tasks.h"
#include "pages/r8x/r8x_library_copy.h"
#include "pages/r8x/r8x_traits.h"
#include "uikit/uikit.h"

namespace pages {

// The largest shot count the count edit shows (stored as count - 1) and the largest fire time;
// a stored count of 255 stands for continuous fire.
inline constexpr int kR8xShotCountMax = 255;
inline constexpr int kR8xFireTimeMax = 255;
inline constexpr int kR8xContinuousFire = 255;

template <R8xFamilyTraits Traits>
class R8xFamilyPage : public DevicePage {
 public:
  using Store = typename Traits::Store;

  // `owner` is the main window (null in tests that host the page in a window of their own; the
  // page's own window then owns its dialogs and sub-pages).
  explicit R8xFamilyPage(MainFrame* owner);
  ~R8xFamilyPage() override;

  // ---- the kit's hooks ----
  void BuildPage() override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override;
  void Notify(uikit::TNotifyUI& msg) override;
  // ---- device side (job threads; ReadAllFromDevice also on the UI thread for an arrival) ----
  // Opens the mouse, reads it into the store, registers the change callback (R8X) and queues a
  // redraw. False when the mouse could not be opened or read; a damaged stored configuration is
  // answered with factory profile 1.
  bool ReadAllFromDevice() override;
  bool WriteToDevice(int kind) override;
  // The R8X library's change callback; `user` is the page.
  static void OnDeviceEvent(int* profile, int* stage, void* user);

  // ---- redraw (UI thread) ----
  void RefreshPage();
  void ResetTabLabels();
  void ShowProfile();
  // The texts of the active profile's buttons.
  void ShowButtonTexts();
  void ShowFireKeys();
  void ShowCpiStages();
  void ShowPointerSettings();
  void ShowLighting();
  void HoverKeyIcon(bool entering, int n);

  int KeyCount() const { return m_iKeyCount; }
  const std::vector<std::u16string>& DpiValueTable() const { return m_aDpiValueTable; }
  bool SingleProfileTab() const { return m_bSingleProfileTab; }
  bool GunSwitchVisible() const { return m_bGunSwitchVisible; }
  std::u16string ImagePath() const;
  uikit::CControlUI* FirePanelControl() const { return m_pFirePanelControl; }

 protected:
  // A page that comes into view (its mouse chosen in the main window) redraws its pointer panel:
  // the pointer settings are the desktop's, shared by every page, and another page may have
  // changed them meanwhile. Nothing is applied or written.
  void OnShown() override;

  // How a read treats a damaged stored configuration: the read of a page applies factory profile
  // 1; the reads inside an image application do not (they would nest without end).
  enum class DamagedData { kApplyFactoryProfile, kFail };
  // `opening` is what an open that fails means here (the trace tells it).
  bool ReadAll(DamagedData damaged, const ExpectedResult& opening);

  // ---- UI thread ----
  template <class T = uikit::CControlUI>
  T* Find(std::u16string_view name) const;
  template <class T = uikit::CControlUI, class... Args>
  T* FindNamed(std::u16string_view pattern, Args... args) const;
  bool Is(const uikit::CDuiString& name, std::u16string_view pattern) const;
  void SendWrite(int kind);
  void SetPanelEnabled(bool enabled);
  void SelectTabLabel(std::u16string_view name);
  std::vector<std::u16string> TabLabelNames() const;
  void ShowTab(std::u16string_view tab, int item);
  void ShowSwitches();
  // Sets the store's values of one settings group that the library's copy does not hold yet, as a
  // device task; a failure is told to the user.
  void SetIntoLibrary(R8xCopyGroup group);
  void OnClick(uikit::CControlUI& sender, const uikit::CDuiString& name);
  void OnSelectChanged(uikit::COptionUI& option, const uikit::CDuiString& name);
  bool OnLightingSelected(uikit::COptionUI& option, const uikit::CDuiString& name);
  bool OnSwitchChanged(uikit::COptionUI& option, const uikit::CDuiString& name);
  void OnValueChanged(uikit::CProgressUI& slider, const uikit::CDuiString& name);
  void OnValueChanging(uikit::CProgressUI& slider, const uikit::CDuiString& name);
  void OnTextChanged(uikit::CControlUI& sender, const uikit::CDuiString& name);
  void OnKillFocus(uikit::CControlUI& sender, const uikit::CDuiString& name);
  void OnHover(bool entering, const uikit::CDuiString& name);
  void ChooseProfile(int profile, bool fromTab);
  void OpenKeyDialog(int keyIndex);
  void ChooseExportFile();
  void ChooseImportFile();
  void ChangeCpiCount();
  void SelectCpiStage(int stage);
  void ChangeCpiValue(int n);
  void ChooseCpiColor(int n);
  void ChangeFireCount(uikit::CControlUI& edit);
  void ChangeFireTime(uikit::CControlUI& edit);
  void ChangeContinuousFire(bool continuous);
  void ApplyPointerSettingsFromControls();
  void ShowImageRefused();
  // The number (1 to max) that `name` carries where `pattern` has "%d" ("%s" is the suffix); 0
  // when it does not match.
  int MatchNumbered(std::u16string_view name, std::u16string_view pattern, int max) const;
  // The current DPI stage as the page shows it (R8X_Driver: start-up byte 0).
  int CurrentStage() const;

  // ---- device side ----
  // Sets the values of `group` that the copy does not hold; true when every set call succeeded.
  bool SetChangedIntoLibrary(R8xCopyGroup group);
  // The whole of the copy as the store and the start-up bytes give it.
  std::vector<R8xCopyEntry> CopyEntries(R8xCopyGroup group, bool* complete) const;
  bool Commit();
  // How the write of the macros the buttons hold ended.
  enum class MacroWrite { kWritten, kDoesNotFit, kFailed };
  // Lays the macros the buttons of both profiles hold out again, as they are now, writes them into
  // the library's copy and points the buttons (in the store) at their new addresses with the class
  // each macro's loop-end flag asks for. When they no longer fit, or a macro cannot be read or
  // written, nothing of the macros changes (the library keeps the macros it had, whole).
  MacroWrite WriteHeldMacros(DLLFunctionManager& dll);
  bool ExportImageFile();
  // Applies an image file: `factory` for a factory profile (flag 1), else a user's file (flag 0).
  bool ApplyImageFile(const std::u16string& path, bool factory);
  bool ApplyFactoryProfile(int n);
  void HandleDeviceEvent(int profile, int stage);
  // Reads the macros the buttons of both profiles name, so that the button texts find them.
  void LoadButtonMacros(DLLFunctionManager& dll);

  // The window that owns the page's dialogs and sub-pages.
  uikit::HWND OwnerWindow() const;
  // Any thread: runs `task` later on the UI thread, after the work posted before it.
  void PostUi(std::function<void()> task);

  UiTaskQueue m_tasks{*this};
  // What the page believes the library's copy holds.
  R8xLibraryCopy m_copy;

  std::atomic<int> m_iKeyCount{0};
  std::atomic<bool> m_bCallbackRegistered{false};
  // Set when the running write has told the user of its failure itself (an image refused).
  std::atomic<bool> m_bFailureShown{false};
  // Set when a read of the running write opened the mouse (it is there, even when the read failed).
  std::atomic<bool> m_bReadOpened{false};

  mutable std::mutex m_dataMutex;  // guards the paths below, which job threads read
  // The image file last chosen or applied, and the files the export and the import use (one each,
  // so a request that waits for a running job keeps the file chosen for it).
  std::u16string m_sImagePath;
  std::u16string m_sExportPath;
  std::u16string m_sImportPath;

  struct TabImages {
    std::u16string normal;
    std::u16string pushed;
  };
  std::map<std::u16string, TabImages> m_aTabImages;
  uikit::DWORD m_dwTabSelectedTextColor = 0;
  uikit::DWORD m_dwTabTextColor = 0;
  std::vector<std::u16string> m_aDpiValueTable;
  bool m_bGunSwitchVisible = false;
  bool m_bSingleProfileTab = false;

  // The rapid-fire panel (R8X), null while its part of the program is not there.
  uikit::CControlUI* m_pFirePanelControl = nullptr;
  IFireKeyPanel* m_pFirePanel = nullptr;
};

}  // namespace pages
