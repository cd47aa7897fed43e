#include "app/macros/data_file_manager.h"

#include <algorithm>
#include <cstring>

#include "app/files/file_io.h"
#include "app/files/image_files.h"
#include "app/keys/key_codes.h"
#include "app/keys/key_data.h"
#include "app/macros/macro_file.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/control_helpers.h"

namespace {

constexpr std::size_t kKeyboardImageSize = 2048;
constexpr std::size_t kMaxKeys = 152;
constexpr std::size_t kProfile0Keys = 0x50;
constexpr std::size_t kProfile1Keys = 0x130;
constexpr std::size_t kProfile0FnKeys = 0x108;
constexpr std::size_t kProfile1FnKeys = 0x1E8;

// The macro data folder's file when it exists, else the program folder's.
std::optional<std::filesystem::path> DataOrProgramFile(std::u16string_view name) {
  auto data = MacroDataPath(u"", name);
  if (!data) return std::nullopt;
  if (app::PathExists(*data)) return data;
  return ProgramFilePath(name);
}

std::optional<MacroList> ReadMacroFile(const std::filesystem::path& path, DeviceModel model) {
  auto bytes = app::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return DecodeMacroRecords(*bytes, MacroFormatOf(model));
}

std::optional<std::vector<uint8_t>> ReadKeyboardImage() {
  auto path = ProgramFilePath(kKeyboardDefaultsFile);
  if (!path) return std::nullopt;
  auto bytes = app::ReadWholeFile(*path);
  if (!bytes) return std::nullopt;
  bytes->resize(kKeyboardImageSize, 0);
  return bytes;
}

KeyDataPtr DefaultKey(int code) {
  auto key = std::make_shared<KeyData>();
  key->defaultCode = code;
  key->currentCode = code;
  key->type = kKeyTypeKey;
  key->text = GetKeyName(code);
  key->defaultText = key->text;
  return key;
}

}  // namespace

DataFileManager* DataFileManager::GetInstance() {
  static DataFileManager* const instance = new DataFileManager();
  return instance;
}

DataFileManager* DataFileManager::GetInstance(uikit::CPaintManagerUI* paintManager) {
  DataFileManager* instance = GetInstance();
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
  if (paintManager != nullptr && !instance->paintManagerTaken_) {
    instance->paintManagerTaken_ = true;
    instance->keyCountSource_ = [paintManager] { return KeyButtonCount(paintManager); };
  }
  return instance;
}

void DataFileManager::SetKeyCountSource(KeyCountSource source) {
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
  keyCountSource_ = std::move(source);
}

std::optional<int> DataFileManager::KeyCount() {
  KeyCountSource source;
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    source = keyCountSource_;
  }
  if (!source) return std::nullopt;
  return source();
}

bool DataFileManager::LoadKeyboardMacroFile(std::u16string_view path) {
  std::optional<std::filesystem::path> file;
  if (path == MacroDataNames::KeyboardMacroFile) {
    file = DataOrProgramFile(path);
  } else {
    file = app::ToPath(path);
  }
  if (!file) return false;
  auto items = ReadMacroFile(*file, DeviceModel::K27);
  if (!items) return false;
  KeyboardMacroList.Set(std::move(*items));
  return true;
}

bool DataFileManager::LoadMacroFile(DeviceModel model, std::u16string_view name, bool isImport) {
  if (model == DeviceModel::K27) return LoadKeyboardMacroFile(name);
  std::optional<std::filesystem::path> file = isImport ? std::optional(app::ToPath(name)) : DataOrProgramFile(name);
  if (!file) return false;
  auto items = ReadMacroFile(*file, model);
  if (!items) return false;
  MacroFileListOf(model).Set(std::move(*items));
  return true;
}

bool DataFileManager::LoadMacroFolderFile(DeviceModel model, std::u16string_view path, std::u16string_view key) {
  if (model == DeviceModel::K27) return false;
  auto items = ReadMacroFile(app::ToPath(path), model);
  auto store = MacroFolderStoreOf(model).Lock();
  MacroList& list = (*store)[std::u16string(key)];
  if (!items) return false;
  list.insert(list.end(), items->begin(), items->end());
  return true;
}

void DataFileManager::LoadMacroFolder(DeviceModel model, std::u16string_view folderName) {
  if (model == DeviceModel::K27) return;
  MacroFolderStoreOf(model).Lock()->clear();
  auto dataFolder = MacroDataPath(u"", folderName);
  auto defaultFolder = ProgramFilePath(folderName);
  if (!dataFolder || !defaultFolder) return;
  if (app::PathExists(*dataFolder)) {
    for (const std::u16string& name : app::ListHexFileNames(*dataFolder)) {
      LoadMacroFolderFile(model, app::FromPath(*dataFolder / app::ToPath(name)), name);
    }
    return;
  }
  // First run: seed the folder from the program folder's defaults, never overwriting a file.
  const std::vector<std::u16string> names = app::ListHexFileNames(*defaultFolder);
  if (!app::CreateFolderTree(*dataFolder, 0700)) return;
  for (const std::u16string& name : names) {
    const std::filesystem::path source = *defaultFolder / app::ToPath(name);
    app::CopyFileNoOverwrite(source, *dataFolder / app::ToPath(name));
    LoadMacroFolderFile(model, app::FromPath(source), name);
  }
}

bool DataFileManager::LoadDefaultKeysProfile0() {
  auto count = KeyCount();
  return count && LoadDefaultKeys(0, *count);
}

bool DataFileManager::LoadDefaultKeysProfile1() {
  auto count = KeyCount();
  return count && LoadDefaultKeys(1, *count);
}

bool DataFileManager::LoadDefaultKeys(int profile, int keyCount) {
  auto image = ReadKeyboardImage();
  if (!image) return false;
  // The key codes of a profile end where its combination entries begin.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(keyCount, 0)), kMaxKeys);
  const std::size_t offset = profile == 0 ? kProfile0Keys : kProfile1Keys;
  auto map = (profile == 0 ? KeyMapProfile0 : KeyMapProfile1).Lock();
  for (std::size_t i = 0; i < n; ++i) {
    (*map)[KeyboardKeyName(static_cast<int>(i))] = DefaultKey((*image)[offset + i]);
  }
  return true;
}

bool DataFileManager::LoadDefaultFnKeys() {
  auto image = ReadKeyboardImage();
  if (!image) return false;
  auto fn0 = FnKeyMapProfile0.Lock();
  auto fn1 = FnKeyMapProfile1.Lock();
  for (std::size_t j = 0; j < FnKeyNames.size(); ++j) {
    (*fn0)[std::u16string(FnKeyNames[j])] = DefaultKey((*image)[kProfile0FnKeys + j]);
    (*fn1)[std::u16string(FnKeyNames[j])] = DefaultKey((*image)[kProfile1FnKeys + j]);
  }
  return true;
}

void DataFileManager::LoadDriverTempData(std::u16string_view name) {
  std::array<uint8_t, 4> bytes = {0x01, 0x02, 0xFF, 0x04};
  if (auto file = DataOrProgramFile(name)) {
    if (auto content = app::ReadWholeFile(*file)) {
      bytes = {};
      std::copy_n(content->begin(), std::min<std::size_t>(content->size(), 4), bytes.begin());
    }
  }
  DriverTempData.Set(bytes);
}

bool DataFileManager::SaveDriverTempData(std::u16string_view name) {
  auto file = MacroDataPath(u"", name);
  if (!file) return false;
  const std::array<uint8_t, 4> bytes = DriverTempData.Copy();
  return app::WriteFileAtomically(*file, bytes);
}

void ListHexFiles(std::u16string_view folder, std::vector<std::u16string>& names) {
  if (folder.empty()) return;
  for (std::u16string& name : app::ListHexFileNames(app::ToPath(folder))) {
    names.push_back(std::move(name));
  }
}

bool RenameMacroFile(std::u16string_view oldName, std::u16string_view newName, std::u16string_view subFolder) {
  auto from = MacroDataPath(subFolder, oldName);
  auto to = MacroDataPath(subFolder, newName);
  if (!from || !to) return false;
  return app::RenameNoReplace(*from, *to);
}

bool DeleteMacroFile(std::u16string_view fileName, std::u16string_view subFolder) {
  auto path = MacroDataPath(subFolder, fileName);
  if (!path) return false;
  return app::DeleteRegularFile(*path);
}
