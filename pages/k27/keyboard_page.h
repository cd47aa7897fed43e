#pragma once
// CDialogKeySetting: the settings page of the K27 keyboard, made by the main window's page factory
// for the layout class name "KeyboardPage" (registered in pages/registration.cpp).
//
// The page shows the keys of the shown profile as a grid of buttons ("KB_%02X" inside
// "key_button_container"), the FN layer through the key dialog's FN variant, and the lighting of
// the shown profile. Unlike the mouse pages it keeps every change in the shared stores until the
// user presses "write_data_K27": the main window then shows its notice and runs one write job that
// sends the whole configuration (WriteToDevice). Image export, import and the reset to the
// keyboard defaults file run as device tasks, in order with the write jobs; their messages show on
// the UI thread when they end.
//
// Threads: BuildPage, Notify and every routine that touches controls run on the UI thread.
// ReadAllFromDevice runs on the read job's thread, on the UI thread for an arrival, and inside the
// import task; WriteToDevice on the write job's thread. Both hand control changes to the UI thread.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "app/ui/device_page.h"
#include "pages/common/ui_tasks.h"
#include "pages/k27/keyboard_keys.h"
#include "uikit/uikit.h"

class CDialogKeySetting : public DevicePage {
 public:
  // `owner` is the main window (null in tests that host the page in a window of their own; the
  // page's window then owns its dialogs and message boxes).
  explicit CDialogKeySetting(MainFrame* owner);
  ~CDialogKeySetting() override;

  // ---- the kit's hooks ----
  void BuildPage() override;
  void Notify(uikit::TNotifyUI& msg) override;

  // ---- device side ----
  // Opens the keyboard, reads both profiles, both lighting blocks and the active profile into the
  // stores and queues a redraw. False when the keyboard could not be opened or a read failed.
  bool ReadAllFromDevice() override;
  // The full write (the kind is not looked at): open, profile tables 0 and 1, active profile,
  // macros, lighting 0 and 1, reload. Refused (false, nothing sent) unless both profiles were read
  // since the keyboard was opened and the key maps hold keys. True when every call succeeded.
  bool WriteToDevice(int writeKind) override;

  // ---- redraw (UI thread) ----
  void RefreshPage();
  void ShowLighting();

  // ---- user commands (UI thread) ----
  void OpenKeyDialog(const std::u16string& buttonName);
  void OpenFnKeyDialog();
  void ExportImageFile();
  void ChooseImportFile();
  void ResetToDefaults();
  // `userFile`: a file the user chose, whose failure to be read is told (the program's own
  // defaults file missing does nothing, as before).
  void ImportImageFile(const std::u16string& path, bool userFile = true);

  // True when the full write may run: the keyboard's profiles were read and the maps hold keys.
  bool CanWriteAll() const;
  int KeyCount() const { return m_iKeyCount; }
  // The profile the page shows.
  int ShownProfile() const;

  // The size of a keyboard image file.
  static constexpr std::size_t kImageSize = 2048;

 private:
  // FileNotWritten: the keyboard was read, but the image file could not be written.
  enum class ImageOutcome { Done, NoDevice, Failed, FileNotWritten };

  template <class T = uikit::CControlUI>
  T* Find(std::u16string_view name) const;
  uikit::HWND OwnerWindow() const;
  void PostUi(std::function<void()> task);
  void ShowMessage(std::u16string_view textId);
  void ShowLoading(bool on);
  void ShowKeyImages();
  void ChooseProfile(int profile);
  void ChangeLedByte(int index, int value);
  // Ends an image task with its message; `file` is the file an export wrote.
  void FinishImageTask(ImageOutcome outcome, const std::u16string& file = {});
  // ReadAllFromDevice; with `followKeyboard` (after an image import or the reset) the store
  // follows the keyboard for every key, also for the FN keys the keyboard reports at their default
  // code, which a plain read leaves as they are.
  bool ReadKeyboard(bool followKeyboard);

  pages::UiTaskQueue m_tasks{*this};
  std::atomic<int> m_iKeyCount{0};
  // Both profile tables were read since the keyboard was last opened.
  std::atomic<bool> m_bKeysRead{false};
};
