#pragma once
// The program's shared stores: every device's settings as last read or written, the macro
// collections and a few program-wide values. They live for the whole run. Each is reached through
// a lock (Guarded); the stores of one model share that model's mutex, the program-wide values
// share one program mutex. Never call into a device library while holding one of these locks.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/keys/key_data.h"
#include "app/pointer/mouse_system_settings.h"
#include "app/stores/device_model.h"
#include "app/stores/device_settings.h"
#include "app/stores/guarded.h"
#include "app/stores/macro_item.h"

// The mutex of one model's stores, and the one of the program-wide values.
std::recursive_mutex& StoreMutex(DeviceModel model);
std::recursive_mutex& ProgramStoreMutex();

// Device settings.
extern Guarded<DeviceSettingsK27> DeviceSettings_K27;
extern Guarded<DeviceSettingsR8X> DeviceSettings_R8X;
extern Guarded<DeviceSettingsR8XDriver> DeviceSettings_R8X_Driver;
extern Guarded<DeviceSettingsT402> DeviceSettings_T402;
extern Guarded<DeviceSettingsT417> DeviceSettings_T417;
extern Guarded<DeviceSettingsT530> DeviceSettings_T530;

// The vendor and product ids the T-model libraries open; the layout's hidden labels may change them.
struct DeviceIdsRecord {
  int T402Vid = 0;
  int T402Pid = 0;
  int T417Vid = 0;
  int T417Pid = 0;
  int T530Vid = 0;
  int T530Pid = 0;
};
extern Guarded<DeviceIdsRecord> DeviceIds;

// 1 while the T402 mouse restarts after a write; arrivals are ignored meanwhile.
extern std::atomic<int> DeviceResetPending_T402;

// 1 when the model's page made the folder-style macro page, 0 for the file-style page.
extern std::atomic<int> MacroFolderPageFlag_R8X;
extern std::atomic<int> MacroFolderPageFlag_R8X_Driver;
extern std::atomic<int> MacroFolderPageFlag_T402;
extern std::atomic<int> MacroFolderPageFlag_T417;
extern std::atomic<int> MacroFolderPageFlag_T530;

// The R8X_Driver start-up bytes (guarded by the R8X_Driver mutex); 01 02 FF 04 until loaded.
extern Guarded<std::array<uint8_t, 4>> DriverTempData;

// The desktop pointer settings shown by the mouse pages.
extern Guarded<MouseSystemSettingsRecord> MouseSystemSettings;

// Macro collections.
extern Guarded<MacroList> MacroFileList_R8X;
extern Guarded<MacroList> MacroFileList_R8X_Driver;
extern Guarded<MacroList> MacroFileList_T402;
extern Guarded<MacroList> MacroFileList_T417;
extern Guarded<MacroList> MacroFileList_T530;
extern Guarded<MacroFolderStore> MacroFolderStore_R8X;
extern Guarded<MacroFolderStore> MacroFolderStore_R8X_Driver;
extern Guarded<MacroFolderStore> MacroFolderStore_T402;
extern Guarded<MacroFolderStore> MacroFolderStore_T417;
extern Guarded<MacroFolderStore> MacroFolderStore_T530;
extern Guarded<MacroList> KeyboardMacroList;
// The keyboard's device macro slots: entry i is what key code 192 + i plays (at most 6). An entry
// may be empty (null) after a read when the keyboard uses slot i but no earlier slot.
extern Guarded<MacroList> KeyboardDeviceMacros;
extern Guarded<std::map<int, MacroItemPtr>> DeviceMacroBuffers_R8X;
extern Guarded<std::map<int, MacroItemPtr>> DeviceMacroBuffers_R8X_Driver;
extern Guarded<MacroList> DeviceMacroList_T402;
extern Guarded<MacroList> DeviceMacroList_T417;
extern Guarded<MacroList> DeviceMacroList_T530;

// The same stores by model (for code shared by the models). The K27 file list is KeyboardMacroList;
// the K27 has no folder store (MacroFolderStoreOf(K27) is an always-empty store).
Guarded<MacroList>& MacroFileListOf(DeviceModel model);
Guarded<MacroFolderStore>& MacroFolderStoreOf(DeviceModel model);
std::atomic<int>& MacroFolderPageFlagOf(DeviceModel model);

// Key presses and releases counted during a macro recording (key value -> count; button text -> count).
extern Guarded<std::map<int, int>> RecordKeyPressCounts;
extern Guarded<std::map<int, int>> RecordKeyReleaseCounts;
extern Guarded<std::map<std::u16string, int>> RecordButtonPressCounts;
extern Guarded<std::map<std::u16string, int>> RecordButtonReleaseCounts;

// Keyboard key stores (guarded by the K27 mutex).
extern Guarded<KeyMap> KeyMapProfile0;
extern Guarded<KeyMap> KeyMapProfile1;
extern Guarded<KeyMap> FnKeyMapProfile0;
extern Guarded<KeyMap> FnKeyMapProfile1;
extern Guarded<std::vector<int>> KeyComboList;                 // two-byte combination entries, at most 16
extern Guarded<std::vector<std::u16string>> KeyComboTextList;  // their texts, same order

// Program-wide values.
extern Guarded<std::filesystem::path> MacroDataRoot;  // the per-user macro data folder
extern Guarded<std::filesystem::path> ProgramFolder;  // the folder of the executable
extern Guarded<std::u16string> CurrentLanguageName;   // display name of the chosen language

// Ctrl, Alt, Shift, left Win, right Win in the current language ("*015", "*016", "*017", "*195", "*196").
enum ModifierKeyNameIndex {
  kModifierCtrl = 0,
  kModifierAlt = 1,
  kModifierShift = 2,
  kModifierLeftWin = 3,
  kModifierRightWin = 4
};
extern Guarded<std::array<std::u16string, 5>> ModifierKeyNames;

// Font index -> font of the language options, taken when the main window is set up.
struct LanguageFont {
  std::u16string face;
  int size = 0;
  bool bold = false;
  bool underline = false;
  bool italic = false;
};
extern Guarded<std::map<int, LanguageFont>> LanguageFontMap;

// The report-rate icons' images as one T-model page found them (normal and pushed image of icons
// 1 to 4), kept per model so that pages do not overwrite each other's images.
struct ReportRateIconSet {
  bool taken = false;
  std::array<std::u16string, 4> normal;
  std::array<std::u16string, 4> pushed;
};
struct ReportRateIconImagesRecord {
  ReportRateIconSet T402;
  ReportRateIconSet T417;
  ReportRateIconSet T530;
  // The set of the model whose control suffix is given ("T402", "T417", "T530"); nullptr for others.
  ReportRateIconSet* ForSuffix(std::u16string_view suffix);
};
extern Guarded<ReportRateIconImagesRecord> ReportRateIconImages;
