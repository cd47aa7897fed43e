#include "pages/k27/keyboard_page.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "app/binding/dll_function_manager.h"
#include "app/files/file_dialogs.h"
#include "app/files/file_helpers.h"
#include "app/files/file_io.h"
#include "app/files/image_files.h"
#include "app/macros/data_file_manager.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/device_tasks.h"
#include "app/ui/mainframe.h"
#include "app/ui/message_box.h"
#include "pages/common/control_name.h"
#include "pages/common/dialog_services.h"
#include "pages/k27/keyboard_dialogs.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "productline/device_ids.h"

namespace {

using pages::k27::KeyboardKeyRef;

constexpr char16_t kLayout[] = u"XML\\KeyboardPage.xml";
constexpr char16_t kPanel[] = u"device_keyboard_page";
constexpr char16_t kKeyContainer[] = u"key_button_container";
constexpr char16_t kLoadingGif[] = u"loading_gif";

// Texts of the page's own messages.
constexpr char16_t kNotReadText[] = u"*822";
constexpr char16_t kWrongImageSizeText[] = u"*823";
constexpr char16_t kReadWriteFailedText[] = u"*083";

// The LED block's bytes.
constexpr int kLedMode = 0;
constexpr int kLedSpeed = 1;
constexpr int kLedBrightness = 2;
constexpr int kLedSync = 3;

bool Is(std::u16string_view a, std::u16string_view b) { return uikit::EqualsNoCase(a, b); }

int OpenKeyboard(DLLFunctionManager& dll, const ExpectedResult& expected = kOnlySuccessExpected) {
  return dll.InitMCUDevice.Expecting(expected, productline::kMakerVendorId, productline::kKeyboardProductId);
}

std::array<uint8_t, 4> LedBlockOf(const DeviceSettingsK27& s, int profile) {
  return profile == 0 ? s.LedBlock0 : s.LedBlock1;
}

}  // namespace

CDialogKeySetting::CDialogKeySetting(MainFrame* owner) : DevicePage(owner, DeviceModel::K27) {}

CDialogKeySetting::~CDialogKeySetting() { uikit::PostQuitMessage(0); }

// ---------------------------------------------------------------------------------------------
// Small helpers

template <class T>
T* CDialogKeySetting::Find(std::u16string_view name) const {
  if (m_pManager == nullptr) return nullptr;
  // Only the page's own controls: other pages of the window may use the same plain names.
  return dynamic_cast<T*>(
      m_pManager->FindSubControlByName(const_cast<CDialogKeySetting*>(this), uikit::CDuiString(name)));
}

uikit::HWND CDialogKeySetting::OwnerWindow() const {
  if (m_pOwner != nullptr) return m_pOwner->GetHWND();
  return m_pManager != nullptr ? m_pManager->GetPaintWindow() : nullptr;
}

void CDialogKeySetting::PostUi(std::function<void()> task) {
  // In the program the main window runs the work; a page hosted by a window of its own (tests)
  // runs it through its own queue.
  if (m_pOwner != nullptr) {
    RunOnUiThread(std::move(task));
  } else {
    m_tasks.Post(std::move(task));
  }
}

void CDialogKeySetting::ShowMessage(std::u16string_view textId) {
  (new WarrningMessage(OwnerWindow(), LanguageText(textId)))->ShowMessage();
}

void CDialogKeySetting::ShowLoading(bool on) {
  auto* gif = Find<uikit::CGifAnimUI>(kLoadingGif);
  if (gif == nullptr) return;
  gif->SetVisible(on);
  if (on) {
    gif->PlayGif();
  } else {
    gif->StopGif();
  }
}

int CDialogKeySetting::ShownProfile() const { return DeviceSettings_K27.Lock()->ProfileIndex == 0 ? 0 : 1; }

bool CDialogKeySetting::CanWriteAll() const {
  if (!m_bKeysRead) return false;
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
  return !KeyMapProfile0.Lock()->empty() && !KeyMapProfile1.Lock()->empty() && !FnKeyMapProfile0.Lock()->empty() &&
         !FnKeyMapProfile1.Lock()->empty();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void CDialogKeySetting::BuildPage() {
  if (m_pManager == nullptr) return;
  m_pManager->AddNotifier(this);
  uikit::CDialogBuilder builder;
  if (uikit::CControlUI* root = builder.Create(uikit::CDuiString(kLayout), this, m_pManager)) Add(root);

  // The key tables need the built layout: one key per child of the key grid.
  if (auto* keys = Find<uikit::CContainerUI>(kKeyContainer)) m_iKeyCount = keys->GetCount();
  DataFileManager* files = DataFileManager::GetInstance();
  files->LoadDefaultKeys(0, m_iKeyCount);
  files->LoadDefaultKeys(1, m_iKeyCount);
  files->LoadDefaultFnKeys();
  files->LoadKeyboardMacroFile(MacroDataNames::KeyboardMacroFile);
  ShowLoading(false);
  RefreshPage();
}

// ---------------------------------------------------------------------------------------------
// Reading and writing the keyboard

bool CDialogKeySetting::ReadAllFromDevice() { return ReadKeyboard(false); }

bool CDialogKeySetting::ReadKeyboard(bool followKeyboard) {
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  std::lock_guard<std::recursive_mutex> library(dll.LibraryMutex(DeviceModel::K27));
  if (OpenKeyboard(dll, OpenExpectation()) != 0) {
    m_bKeysRead = false;
    m_iConnected = 0;
    PostUi([this] { RefreshPage(); });
    return false;
  }
  // Each read runs whatever the earlier ones returned.
  pages::k27::ProfileTable table0{};
  pages::k27::ProfileTable table1{};
  const bool keys0 = dll.ReadProfileData_K27(0, &table0);
  const bool keys1 = dll.ReadProfileData_K27(1, &table1);
  const bool led0 = dll.ReadLedData_K27(0);
  const bool led1 = dll.ReadLedData_K27(1);
  int index = 0;
  const bool profile = dll.Device_GetProFileIndex(&index) == 0 && (index == 0 || index == 1);
  if (profile) DeviceSettings_K27.Lock()->ProfileIndex = index;
  if (keys0 && keys1) {
    // The keyboard's combination entries become the program's, so a write keeps them; after an
    // import or the reset the FN keys follow the keyboard too.
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    pages::k27::SettleKeysAfterRead(table0, table1, followKeyboard);
  }
  m_bKeysRead = keys0 && keys1;
  const bool read = keys0 && keys1 && led0 && led1 && profile;
  // A keyboard that opened but could not be read whole is shown as not connected, as the mice
  // are: the page would show settings the keyboard may not hold, and its write would be refused.
  // The next arrival (the user plugging it in again) reads it again.
  if (!read) platform::Trace("keyboard: its settings could not be read whole; the page shows no keyboard");
  m_iConnected = read ? 1 : 0;
  PostUi([this] { RefreshPage(); });
  return read;
}

bool CDialogKeySetting::WriteToDevice(int) {
  if (!CanWriteAll()) {
    // The maps would send default or empty tables over the keyboard's own settings.
    platform::Trace("keyboard: the full write is refused: the keyboard's settings were not read");
    PostUi([this] { ShowMessage(kNotReadText); });
    return false;
  }
  DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
  std::lock_guard<std::recursive_mutex> library(dll.LibraryMutex(DeviceModel::K27));
  if (OpenKeyboard(dll) != 0) return false;
  // Every step runs even when an earlier one failed; the result says whether all succeeded.
  bool ok = dll.WriteProfileData_K27(0);
  ok = dll.WriteProfileData_K27(1) && ok;
  const int profile = ShownProfile();
  ok = dll.Device_WriteProFileIndex(profile) == 0 && ok;
  ok = dll.WriteMacros_K27() && ok;
  ok = dll.WriteLedData_K27(0) && ok;
  ok = dll.WriteLedData_K27(1) && ok;
  ok = dll.Device_ReloadDevice() == 0 && ok;
  // The keyboard opened, so a failed step is a transfer that failed: the user hears of it (a
  // keyboard that went away is shown as lost by its removal instead).
  if (!ok) {
    platform::Trace("keyboard: the full write failed");
    PostUi([this] { ShowMessage(kReadWriteFailedText); });
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Redraw

void CDialogKeySetting::RefreshPage() {
  auto* panel = Find(kPanel);
  if (m_iConnected == 0) {
    if (panel != nullptr) panel->SetEnabled(false);
    return;
  }
  if (panel != nullptr) panel->SetEnabled(true);
  ShowKeyImages();
  // Shown without the selection notification: a redraw changes neither the profile nor the sync.
  const int profile = ShownProfile();
  if (auto* option = Find<uikit::COptionUI>(pages::ControlName(u"profile%d", profile))) option->Selected(true, false);
  ShowLighting();
}

void CDialogKeySetting::ShowKeyImages() {
  auto* keys = Find<uikit::CContainerUI>(kKeyContainer);
  if (keys == nullptr) return;
  const int profile = ShownProfile();
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
  auto map = pages::k27::KeyMapFor(profile, false).Lock();
  for (int i = 0; i < keys->GetCount(); ++i) {
    auto* button = dynamic_cast<uikit::CButtonUI*>(keys->GetItemAt(i));
    if (button == nullptr) continue;
    auto it = map->find(button->GetName());
    if (it == map->end() || !it->second) continue;
    button->SetNormalImage(pages::k27::KeyButtonImage(pages::k27::KeyImage(*it->second)));
  }
}

void CDialogKeySetting::ShowLighting() {
  const std::array<uint8_t, 4> block = LedBlockOf(DeviceSettings_K27.Copy(), ShownProfile());
  if (auto* light = Find<uikit::CSliderUI>(u"led_light")) light->SetValue(block[kLedBrightness]);
  if (auto* speed = Find<uikit::CSliderUI>(u"led_Speed")) speed->SetValue(block[kLedSpeed]);
  if (auto* mode = Find<uikit::CComboUI>(u"led_type_combo")) {
    mode->SelectItem(block[kLedMode] < mode->GetCount() ? block[kLedMode] : -1, false);
  }
  // Selected while the sync byte is not 0; the option's handler stores the same sense.
  if (auto* sync = Find<uikit::COptionUI>(u"led_sync")) sync->Selected(block[kLedSync] != 0, false);
  if (auto* display = Find(u"led_light_display")) display->SetText(pages::DecimalText(block[kLedBrightness]));
  if (auto* display = Find(u"led_Speed_dispaly")) display->SetText(pages::DecimalText(block[kLedSpeed]));
}

// ---------------------------------------------------------------------------------------------
// Notifications

void CDialogKeySetting::Notify(uikit::TNotifyUI& msg) {
  if (m_tasks.RunIfMine(msg)) return;
  const size_t model = ModelIndex(DeviceModel::K27);
  if (msg.pSender == nullptr) {
    if (msg.sType == DeviceNotifyNames::ConnectError[model]) {
      m_iConnected = 0;
      m_bKeysRead = false;
      RefreshPage();
    } else if (msg.sType == DeviceNotifyNames::Read[model]) {
      m_iConnected = 1;
      RefreshPage();
    }
    return;
  }
  // Every page sees every control of the window: only this page's own controls count.
  bool mine = false;
  for (uikit::CControlUI* c = msg.pSender; c != nullptr && !mine; c = c->GetParent()) mine = c == this;
  if (!mine) return;
  const std::u16string name = msg.pSender->GetName();

  if (msg.sType == u"click") {
    if (Is(name, u"FN_Setting")) {
      OpenFnKeyDialog();
    } else if (Is(name, u"marco_manager")) {
      pages::OpenKeyboardMacroManager(OwnerWindow());
    } else if (Is(name, u"write_data_K27")) {
      if (!CanWriteAll()) {
        ShowMessage(kNotReadText);
        return;
      }
      if (m_pManager != nullptr) {
        m_pManager->SendNotify(nullptr, uikit::CDuiString(DeviceNotifyNames::Write[model]), 0, 0, true);
      }
    } else if (Is(name, u"reset_data_K27")) {
      ResetToDefaults();
    } else if (Is(name, u"save_data_K27")) {
      ExportImageFile();
    } else if (Is(name, u"import_data_K27")) {
      ChooseImportFile();
    } else if (msg.pSender->GetParent() != nullptr && msg.pSender->GetParent()->GetName() == kKeyContainer) {
      OpenKeyDialog(name);
    }
  } else if (msg.sType == u"selectchanged") {
    auto* option = dynamic_cast<uikit::COptionUI*>(msg.pSender);
    if (option == nullptr) return;
    if (Is(name, u"profile0") || Is(name, u"profile1")) {
      // The option that loses the selection says so too; only the chosen one counts.
      if (option->IsSelected()) ChooseProfile(Is(name, u"profile0") ? 0 : 1);
    } else if (Is(name, u"led_sync")) {
      ChangeLedByte(kLedSync, option->IsSelected() ? 1 : 0);
    }
  } else if (msg.sType == u"itemselect") {
    if (Is(name, u"led_type_combo")) {
      auto* combo = dynamic_cast<uikit::CComboUI*>(msg.pSender);
      if (combo != nullptr && combo->GetCurSel() >= 0) ChangeLedByte(kLedMode, combo->GetCurSel());
    }
  } else if (msg.sType == u"valuechanged" || msg.sType == u"valuechanging") {
    auto* slider = dynamic_cast<uikit::CSliderUI*>(msg.pSender);
    if (slider == nullptr) return;
    const bool light = Is(name, u"led_light");
    if (!light && !Is(name, u"led_Speed")) return;
    if (msg.sType == u"valuechanging") {
      if (auto* display = Find(light ? u"led_light_display" : u"led_Speed_dispaly")) {
        display->SetText(pages::DecimalText(slider->GetValue()));
      }
      return;
    }
    ChangeLedByte(light ? kLedBrightness : kLedSpeed, slider->GetValue());
    ShowLighting();
  }
}

void CDialogKeySetting::ChooseProfile(int profile) {
  DeviceSettings_K27.Lock()->ProfileIndex = profile;
  RefreshPage();
}

void CDialogKeySetting::ChangeLedByte(int index, int value) {
  auto settings = DeviceSettings_K27.Lock();
  std::array<uint8_t, 4>& block = settings->ProfileIndex == 0 ? settings->LedBlock0 : settings->LedBlock1;
  block[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
}

// ---------------------------------------------------------------------------------------------
// The key dialog

void CDialogKeySetting::OpenKeyDialog(const std::u16string& buttonName) {
  const KeyboardKeyRef key{ShownProfile(), false, buttonName};
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    if (!pages::k27::FindKey(key)) return;  // a button the key map does not know does nothing
  }
  // A confirmation may move other keys to other slots; every key of the profile is drawn again.
  if (pages::RunKeyboardKeyDialog(OwnerWindow(), key)) ShowKeyImages();
}

void CDialogKeySetting::OpenFnKeyDialog() {
  const KeyboardKeyRef key{ShownProfile(), true, std::u16string(FnKeyNames[0])};
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    if (!pages::k27::FindKey(key)) return;
  }
  // An FN assignment may move main keys to other slots too.
  if (pages::RunKeyboardKeyDialog(OwnerWindow(), key)) ShowKeyImages();
}

// ---------------------------------------------------------------------------------------------
// Image export, import and reset: device tasks, with their messages on the UI thread

void CDialogKeySetting::FinishImageTask(ImageOutcome outcome, const std::u16string& file) {
  ShowLoading(false);
  if (outcome == ImageOutcome::NoDevice) {
    ShowMessage(u"*081");
  } else if (outcome == ImageOutcome::Failed) {
    ShowMessage(kReadWriteFailedText);
  } else if (outcome == ImageOutcome::FileNotWritten) {
    pages::ShowFileNotWritten(OwnerWindow(), file);
  }
}

void CDialogKeySetting::ExportImageFile() {
  const std::u16string path = ShowSaveFileDialog();
  if (path.empty()) return;
  auto outcome = std::make_shared<std::atomic<ImageOutcome>>(ImageOutcome::Done);
  DeviceTask task;
  task.work = [outcome, path] {
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    std::lock_guard<std::recursive_mutex> library(dll.LibraryMutex(DeviceModel::K27));
    if (OpenKeyboard(dll) != 0) {
      *outcome = ImageOutcome::NoDevice;
      return false;
    }
    std::array<uint8_t, kImageSize> image{};
    const int read = dll.Device_ReadEEPromData(image.data());
    platform::SleepMs(100);
    if (read != 0) {
      *outcome = ImageOutcome::Failed;
      return false;
    }
    // The keyboard was read: a file that cannot be written is the file's failure, not the device's.
    if (!WriteBinaryFile(path, image)) {
      platform::Trace("K27: image file " + platform::ToUtf8(path) + " could not be written");
      *outcome = ImageOutcome::FileNotWritten;
      return false;
    }
    return true;
  };
  task.done = [this, outcome, path](bool) { FinishImageTask(*outcome, path); };
  ShowLoading(true);
  RunDeviceTask(DeviceModel::K27, std::move(task));
}

void CDialogKeySetting::ChooseImportFile() {
  const std::u16string path = ShowOpenFileDialog();
  if (!path.empty()) ImportImageFile(path);
}

void CDialogKeySetting::ResetToDefaults() {
  // The keyboard defaults image ships in the program folder, beside the key tables' source.
  const std::optional<std::filesystem::path> file = ProgramFilePath(kKeyboardDefaultsFile);
  if (file) ImportImageFile(app::FromPath(*file), false);
}

void CDialogKeySetting::ImportImageFile(const std::u16string& path, bool userFile) {
  // One byte more than an image tells a longer file from an image.
  std::vector<uint8_t> buffer(kImageSize + 1);
  std::size_t size = 0;
  if (!ReadBinaryFile(path, buffer.data(), buffer.size(), size)) {
    // The file failed, not the keyboard: nothing is written, and the user hears why.
    platform::Trace("K27: image file " + platform::ToUtf8(path) + " could not be read");
    if (userFile) ShowMessage(pages::kFileNotReadText);
    return;
  }
  if (size != kImageSize) {
    ShowMessage(kWrongImageSizeText);
    return;
  }
  buffer.resize(kImageSize);
  auto outcome = std::make_shared<std::atomic<ImageOutcome>>(ImageOutcome::Done);
  DeviceTask task;
  task.work = [this, outcome, image = std::move(buffer)] {
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    std::lock_guard<std::recursive_mutex> library(dll.LibraryMutex(DeviceModel::K27));
    if (OpenKeyboard(dll) != 0) {
      *outcome = ImageOutcome::NoDevice;
      return false;
    }
    const int written = dll.Device_WriteEEpromData(image.data());
    const int reloaded = dll.Device_ReloadDevice();
    platform::SleepMs(100);
    // The stores take what the keyboard now holds, for every key; a failed read back is a
    // failure too.
    if (written != 0 || reloaded != 0 || !ReadKeyboard(true)) {
      *outcome = ImageOutcome::Failed;
      return false;
    }
    return true;
  };
  task.done = [this, outcome](bool) { FinishImageTask(*outcome); };
  ShowLoading(true);
  RunDeviceTask(DeviceModel::K27, std::move(task));
}
