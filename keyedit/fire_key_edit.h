#pragma once
// The rapid-fire panels of the T-model pages. A mouse keeps rapid-fire records (a script with a
// count, a move and a shoot time, an X and Y adjustment and a colour); the panel shows them as seven
// weapon slots, one record a slot, except that slots 5 and 6 chain two and three records on a T417
// and on a T402 with the old memory layout (guns 1 to 3). Every accepted change is written to the
// mouse at once, as a device task off the UI thread (app/ui/device_tasks.h).

#include <array>
#include <string>
#include <vector>

#include "keyedit/fire_panel.h"
#include "keyedit/fire_script.h"
#include "keyedit/tmodel.h"

namespace keyedit {

struct FireKeyEditTraits {
  DeviceModel model;
  const char16_t* suffix;      // "T402"
  const char16_t* layoutFile;  // "XML\FireKeyEdit_T402.xml"
  int guns;                    // 3, or 1 (T530: controls without a gun digit)
  bool keepLeftWritesKeys;     // the keep-left box rewrites the slot's class-11 keys (T530)
};

class TModelFireKeyEdit : public FirePanel {
 public:
  TModelFireKeyEdit(const FireKeyEditTraits& traits, uikit::HWND owner);

  void Notify(uikit::TNotifyUI& msg) override;
  void ShowFireKey(int slot) override;
  // Writes the shown slot's records from the edits (values held to their ranges).
  void ApplyFireKey();
  void PickGunColor(int gun);
  // T530: the keep-left flag of the shown slot's rapid-fire keys of profile 1 follows the box.
  void ApplyKeepLeft();

  // Where the last parse found each gun's operands (gun 1 first).
  std::array<FireOperandPos, 3> m_aOperandPos{};

 private:
  std::u16string GunName(std::u16string_view base, int gun) const;
  uikit::CControlUI* GunControl(std::u16string_view base, int gun) const;
  int EditValue(std::u16string_view base, int gun) const;
  void SetEditValue(std::u16string_view base, int gun, int value);
  // The gun whose value edit sent `name`, with the edit's base name; 0 when none.
  int GunOfEdit(const std::u16string& name, std::u16string* base) const;
  // Holds the edited value to its range; true when the text had to change.
  bool CorrectValue(std::u16string_view base, int gun);
  std::vector<int> ShownRecords() const;
  // The records the shown guns edit, with their contents; false when one of them cannot be read.
  bool LoadShownRecords(std::vector<int>& records, std::vector<FireRecordView>& views) const;
  int GunCountShown() const;
  // Hand the store's record (or key) to the mouse as a device task.
  void WriteRecordLater(int index);
  void WriteKeyLater(int table, int key);

  FireKeyEditTraits traits_;
};

class FireKeyEdit_T402 : public TModelFireKeyEdit {
 public:
  explicit FireKeyEdit_T402(uikit::HWND owner);
  ~FireKeyEdit_T402() override;
  static FireKeyEdit_T402* s_pInstance;
};

class FireKeyEdit_T417 : public TModelFireKeyEdit {
 public:
  explicit FireKeyEdit_T417(uikit::HWND owner);
  ~FireKeyEdit_T417() override;
  static FireKeyEdit_T417* s_pInstance;
};

class FireKeyEdit_T530 : public TModelFireKeyEdit {
 public:
  explicit FireKeyEdit_T530(uikit::HWND owner);
  ~FireKeyEdit_T530() override;
  static FireKeyEdit_T530* s_pInstance;
};

}  // namespace keyedit
