#pragma once
// What every macro page of a mouse shares, whether it keeps the model's macros in one file (the
// file page) or in a folder of files (the folder page): the step list of the selected macro and its
// device encoding, the delay and loop options, recording, editing, inserting and deleting steps,
// the context menus of the two lists and the notification branches that both kinds of page answer.
//
// A page says which macro its commands act on (SelectedMacro), where that macro is kept
// (StillStored) and how its file is written (SaveMacroFileOf); everything else is here. Every change
// to a macro ends with the macro encoded anew from the step list and its file handed to the
// background writer (app/macros/macro_file_writer.h), so the UI thread never waits for the disk; a
// file that cannot be written is shown to the user when the writer reports it.
//
// Control names end in the model's suffix ("Marco_Content_list_T402"); the page answers only
// notifications of its own controls, and "inset_content_data" only from its own insert combo.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/macros/macro_file_writer.h"
#include "app/stores/macro_item.h"
#include "macro/macro_recorder.h"
#include "macro/macro_steps.h"
#include "macro/macro_traits.h"
#include "macro/marco_list.h"
#include "uikit/container.h"
#include "uikit/notify.h"

namespace macro {

class MarcoEditDialog;

// A macro a page works on: the item itself, its position in its list and, on a folder page, the
// key of its file.
struct MacroRef {
  MacroItemPtr item;
  int index = -1;
  std::u16string fileKey;
};

class MacroPage : public uikit::CContainerUI,
                  public uikit::INotifyUI,
                  public uikit::IDialogBuilderCallback,
                  public uikit::IMessageFilterUI,
                  protected RecordingTarget {
 public:
  MacroPage(const MacroModelTraits& traits, uikit::HWND owner, bool folderPage);
  ~MacroPage() override;

  const MacroModelTraits& Traits() const { return traits_; }
  uikit::HWND Owner() const;

  // "MarcoList" makes the step list; the kit makes every other control.
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override;
  void Notify(uikit::TNotifyUI& msg) override;
  // Shows the failures the background writer reports for this page's saves.
  uikit::LRESULT MessageHandler(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam, bool& bHandled) override;

  // ---- page state ----
  int RecordState() const { return recorder_.State(); }
  int DelayMode() const { return recorder_.GetDelayMode(); }
  bool RecordButtonHovered() const { return recorder_.IsButtonHovered(); }
  int m_iLoopMode = 0;
  int m_iLoopEndMode = 1;
  MacroRecorder& Recorder() { return recorder_; }

  // ---- the macro the commands act on ----
  virtual std::optional<MacroRef> SelectedMacro() const = 0;
  // Finds `ref`'s macro again where the page keeps its macros (its index may have moved); false when
  // it is no longer there.
  virtual bool StillStored(MacroRef& ref) const = 0;
  // Hands the file that holds `ref`'s macro to the background writer (QueueSave); false when it was
  // refused at once. A write that fails later is shown by the page.
  virtual bool SaveMacroFileOf(const MacroRef& ref) = 0;

  // ---- steps and encodings ----
  MarcoListUI* StepList() const;
  // The steps of the step list's top-level rows, in order.
  std::vector<MacroStep> Steps() const;
  // The loop options as the page shows them (the count from the count field).
  LoopSettings CurrentLoop() const;
  // Rebuilds the macro's data from the step list and the loop options.
  void EncodeMacroSteps(const MacroRef& ref);
  // Fills the step list from the macro's data and sets the loop options the data holds.
  void DecodeMacroSteps(const MacroRef& ref);
  // Whether the shown macro may grow by `extra` more bytes.
  bool HasRoomForStep(int extra) const;
  // T-models: appends the 0x00 terminator unless the data already ends with one.
  void TerminateMacroData(const MacroRef& ref);
  // Encodes the macro, hands its file to the background writer and shows a save refused at once.
  // False when it was refused.
  bool StoreSteps(const MacroRef& ref);
  // Replaces the step list's rows with `steps`.
  void ShowSteps(const std::vector<MacroStep>& steps);

  // ---- recording ----
  void StartRecording();
  void StopRecording();
  // The macro the running recording goes into (the one selected when it started).
  const std::optional<MacroRef>& RecordingMacro() const { return recordingMacro_; }

  // ---- editing, inserting and deleting steps ----
  void OnEditButtonStep();
  void OnEditDelayStep();
  void OnEditMoveStep(int type = kMoveXY);
  void OnEditKeyStep();
  void OnInsertStep();
  void InsertDialogStep(int type);
  void InsertClickSteps(int item);
  void OnDeleteStep();
  // The bytes an item of the insert combo adds to the encoded macro.
  int InsertItemBytes(int item) const;

  // The controls a recording leaves alone are disabled while it runs: the options and the insert
  // combo ("macro_edit_layout"), the new and delete buttons, and the name list, so that the
  // recording goes into the macro selected when it started.
  virtual void DisableMacroEditing();
  virtual void EnableMacroEditing();

  // Shows that a macro file could not be written.
  void ShowSaveFailure();

  // The control "<base>_<suffix>" of the page's window.
  uikit::CControlUI* Find(std::u16string_view base) const;
  template <class T>
  T* FindAs(std::u16string_view base) const {
    return dynamic_cast<T*>(Find(base));
  }
  bool IsOwn(const uikit::CControlUI* sender, std::u16string_view base) const;

  // Shows the page's delay and loop state on the option controls.
  void ShowOptionState();

 protected:
  // The name list's commands and notifications, which file and folder pages answer each in their way.
  virtual void OnNameNew() = 0;
  virtual void OnNameChangeName() = 0;
  virtual void OnNameNewFile() {}
  virtual void OnNameDelete() = 0;
  virtual void OnNameExport() = 0;
  virtual void OnNameImport() = 0;
  virtual void OnNameExportSingle() = 0;
  virtual void OnNameImportSingle() = 0;
  virtual void OnNameListSelect(uikit::TNotifyUI& msg) = 0;
  // Branches a kind of page adds (true when it took the notification).
  virtual bool NotifyPage(uikit::TNotifyUI&) { return false; }
  // Modifier rows show the current language's modifier names (the T402 folder page).
  virtual bool LanguageModifierNames() const { return false; }

  // Joins the page's window: its notifications and the failure notices of the page's saves.
  void JoinWindow();
  // Hands `snapshot` to the background writer; a failed write is shown later, on the UI thread,
  // while the page lives. False (nothing queued) without a snapshot.
  bool QueueSave(std::optional<MacroFileSnapshot> snapshot);

  // A new value dialog of the page's model, over the page's owner window.
  MarcoEditDialog* NewDialog(int mode) const;
  // Enables or disables "marco_edit_container".
  void SetEditContainerEnabled(bool enabled);

  // RecordingTarget
  bool HasRoomForRecordedEvent(bool withDelay, const RecordedInput& input) override;
  void AddRecordedDelay(int64_t ms) override;
  void AddRecordedInput(const RecordedInput& input) override;
  int64_t FixedDelayMs() override;

  const MacroModelTraits& traits_;
  uikit::HWND owner_;
  bool folderPage_;

 private:
  MarcoListNode* AddStepRow(const MacroStep& step, int at);
  MarcoListNode* SelectedStepNode(int* row = nullptr) const;
  void OpenContextMenu(uikit::TNotifyUI& msg);
  void OnLoopOptionClick(const uikit::CControlUI* sender);
  void OnDelayOptionClick(const uikit::CControlUI* sender);
  void CorrectDelayField(uikit::CControlUI* edit);
  void CorrectCountField(uikit::CControlUI* edit);
  void SetRecordButton(bool recording);
  void ApplyDecodedLoop(const DecodedMacro& decoded);

  MacroRecorder recorder_;
  std::optional<MacroRef> recordingMacro_;
  // The number the writer's failure notices for this page carry.
  const uikit::WPARAM noticeId_;
};

}  // namespace macro
