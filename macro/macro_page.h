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
#include "macro/step_list.h"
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
  // Rebuilds the macro's data from the step list and the loop options. False, with the data
  // unchanged, when the steps would not fit (EditLimit): no step is ever dropped.
  bool EncodeMacroSteps(const MacroRef& ref);
  // A stored macro whose steps could not be read: a loop option alone does not replace its bytes.
  bool IsDamaged(const MacroRef& ref) const;
  // Whether the steps shown fit the macro under `loop`.
  bool FitsWithLoop(const MacroRef& ref, const LoopSettings& loop) const;
  // Fills the step list from the macro's data and sets the loop options the data holds.
  void DecodeMacroSteps(const MacroRef& ref);
  // Whether the shown macro may grow by `extra` more bytes.
  bool HasRoomForStep(int extra) const;
  // T-models: appends the 0x00 terminator unless the data already ends with one.
  void TerminateMacroData(const MacroRef& ref);
  // Encodes the macro, hands its file to the background writer and shows a save refused at once.
  // A macro whose steps would no longer fit is refused with a message and shown as stored.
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
  // Shows the language text `id` in the page's message box.
  void ShowText(std::u16string_view id);

  // ---- names ----
  // A macro name lives in its macro's record and is never part of a path: only an empty name and
  // control characters are refused.
  static bool IsAcceptableMacroName(std::u16string_view name);
  // The typed name cut to the model's name length; nullopt, with the reason shown, when it is refused.
  std::optional<std::u16string> TakeMacroName(const std::u16string& typed);
  // Shows that a macro of that name is already there.
  void ShowNameTaken();

  // Shows every listed macro's name again (a damaged macro with its mark, in the current language).
  virtual void ShowMacroNames() {}
  // Shows the step rows again in the current language.
  void RedrawStepRows();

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
  // The same for editing the selected step: it opens holding the step's value.
  MarcoEditDialog* NewStepDialog(int mode) const;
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
  // The selected macro the step commands (edit, insert, delete) act on; without one, the user is
  // told to select a macro first.
  std::optional<MacroRef> MacroForStepCommand();
  void OnLoopOptionClick(const uikit::CControlUI* sender);
  // Stores a loop option changed from `before` in the selected macro, or takes it back with a
  // message when the macro's steps would not fit under it or the macro is damaged.
  void StoreLoopChange(const LoopSettings& before);
  // Whether `control` is one of the page's loop options.
  bool IsLoopOption(const uikit::CControlUI* control) const;
  void OnDelayOptionClick(const uikit::CControlUI* sender);
  // Hold the typed delay and count to the model's ranges: a number above the range at once; an
  // empty field or 0 (an entry not finished yet) only when `leaving` it. CorrectCountField tells
  // whether the field now holds a count to store: a valid count typed, or one the correction set.
  void CorrectDelayField(uikit::CControlUI* edit, bool leaving);
  bool CorrectCountField(uikit::CControlUI* edit, bool leaving);
  // Answers an edit of the count field (`leaving`: the user left it): corrects it, and stores its
  // count in the selected macro, or refuses a count left in the field of a damaged macro.
  void OnCountFieldEdit(uikit::CControlUI* edit, bool leaving);
  void SetRecordButton(bool recording);
  void ApplyDecodedLoop(const DecodedMacro& decoded);

  MacroRecorder recorder_;
  std::optional<MacroRef> recordingMacro_;
  // The number the writer's failure notices for this page carry.
  const uikit::WPARAM noticeId_;
  // The count field's text when the selected macro was last shown: what a refused count goes back to.
  std::u16string shownCount_;
};

}  // namespace macro
