#pragma once
// The rapid-fire panel of the R8X page. The mouse keeps ten rapid-fire records (a 24-byte script, a
// colour and a vertical compensation); the panel shows them as seven weapon slots: slots 0 to 4
// one record each, slot 5 records 5 and 6, slot 6 records 7, 8 and 9, one stage per record. Each
// stage edits its record's shot count, vertical move, compensation, delay, stop flag and colour.
//
// Every accepted change is stored at once and sent to the library (the records of the shown slot,
// then the library's rapid-fire commit) as a device task; a task still waiting for the same slot
// is replaced by the newer one, which sends the store's newest values, so typing faster than the
// device never loses an edit. Values outside what the device holds are held to its range, and the
// held value is shown and sent.

#include <array>
#include <vector>

#include "keyedit/fire_panel.h"
#include "keyedit/r8x_fire_script.h"

namespace keyedit {

class FireKeyEdit_R8X : public FirePanel {
 public:
  explicit FireKeyEdit_R8X(uikit::HWND owner);
  ~FireKeyEdit_R8X() override;

  void Notify(uikit::TNotifyUI& msg) override;
  void ShowFireKey(int slot) override;
  // Stores the shown slot's stages from the controls and sends them to the library.
  void ApplyFireKey();
  void PickStageColor(int stage);

  // The records a slot shows, stage 1 first; empty for other slots.
  static std::vector<int> SlotRecords(int slot) { return GroupedSlotRecords(true, slot); }

  // The panel most recently constructed (null once it is gone).
  static FireKeyEdit_R8X* s_pInstance;

 private:
  uikit::CControlUI* StageControl(std::u16string_view kind, int stage) const;
  int EditNumber(std::u16string_view kind, int stage) const;
  // The stage (1 to 3) and kind of a stage control's name; 0 when it is none.
  int StageOf(const std::u16string& name, std::u16string_view* kind) const;
  // Holds the edit's number to its range; the edit shows the held number.
  void HoldEdit(std::u16string_view kind, int stage);
};

}  // namespace keyedit
