#include "app/macros/data_file_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "app/files/file_io.h"
#include "app/files/image_files.h"
#include "app/keys/key_codes.h"
#include "app/keys/key_data.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/control_helpers.h"
#include "platform/files.h"
#include "platform/trace.h"

namespace {
std::mutex g_problemMutex;
MacroFileProblems g_problems;
}  // namespace

bool IsUsableMacroFileName(std::string_view name) {
  // Valid UTF-8 first: a name that does not convert to the program's text and back cannot be
  // addressed again.
  return platform::files::IsSafeFileName(name) && IsSafeFileName(std::u16string_view(platform::FromUtf8(name)));
}

std::string PrintableName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

void NoteMacroFileProblem(const std::string& what) {
  platform::Trace(what);
  std::lock_guard<std::mutex> lock(g_problemMutex);
  g_problems.folder = true;
}

void NoteMacroFileProblem(const std::string& what, const std::filesystem::path& file) {
  platform::Trace(what);
  const std::filesystem::path normal = file.lexically_normal();
  std::lock_guard<std::mutex> lock(g_problemMutex);
  std::vector<std::filesystem::path>& files = g_problems.files;
  if (std::find(files.begin(), files.end(), normal) == files.end()) files.push_back(normal);
}

MacroFileProblems TakeMacroFileProblems() {
  std::lock_guard<std::mutex> lock(g_problemMutex);
  return std::exchange(g_problems, MacroFileProblems{});
}

bool TakeMacroFileProblem() { return TakeMacroFileProblems().Any(); }

std::u16string MacroFileProblemText(const MacroFileProblems& problems, const std::filesystem::path& dataRoot) {
  std::u16string text;
  if (problems.folder) text = LanguageText(u"*644");
  if (problems.files.empty()) return text;
  if (!text.empty()) text += u"\n";
  text += LanguageText(u"*341");
  const std::filesystem::path root = dataRoot.lexically_normal();
  const std::size_t named = std::min(problems.files.size(), kNamedProblemFiles);
  for (std::size_t i = 0; i < named; ++i) {
    // A file of the macro data folder by its place there ("MacroMouseT530Data/Old.hex"); any other whole.
    const std::filesystem::path& file = problems.files[i];
    const std::filesystem::path inRoot = root.empty() ? std::filesystem::path() : file.lexically_relative(root);
    const bool below = !inRoot.empty() && *inRoot.begin() != "..";
    text += u"\n";
    text += platform::FromUtf8(PrintableName((below ? inRoot : file).string()));
  }
  if (problems.files.size() > named) {
    text += u"\n";
    text += LanguageText(u"*643");
    text += u" ";
    text += platform::FromUtf8(std::to_string(problems.files.size() - named));
  }
  return text;
}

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

// The records of a macro file, of at most its first 204800 bytes. A missing file is normal (a
// list file before the first save); one that cannot be read, or is longer than that, is a problem
// the user hears of when it is one of the program's own files (`ownFile`, as opposed to a file
// chosen for an import).
std::optional<MacroList> ReadMacroFile(const std::filesystem::path& path, DeviceModel model, bool ownFile) {
  // Never older than what the program has saved.
  macro_file_writer::Flush();
  const app::FileHead head = app::ReadFileHead(path, kMacroFileReadLimit);
  // A file that could not be read whole is never written over; one read again whole may be saved again.
  NoteUnreadableMacroFile(path, head.outcome == app::FileHead::Outcome::Unreadable);
  if (ownFile) NoteLongerMacroFile(path, head.outcome == app::FileHead::Outcome::Larger);
  switch (head.outcome) {
    case app::FileHead::Outcome::Missing:
      return std::nullopt;
    case app::FileHead::Outcome::Unreadable:
      NoteMacroFileProblem(
          "the macro file " + path.string() + " cannot be read; its macros are not shown, and it is not changed", path);
      return std::nullopt;
    case app::FileHead::Outcome::Larger: {
      const std::string what = "the macro file " + path.string() + " is larger than " +
                               std::to_string(kMacroFileReadLimit) + " bytes; only the macros of its first " +
                               std::to_string(kMacroFileReadLimit) + " bytes are read";
      if (ownFile) {
        NoteMacroFileProblem(what + ", and it is not changed", path);
      } else {
        platform::Trace(what);
      }
      break;
    }
    case app::FileHead::Outcome::Whole:
      break;
  }
  return DecodeMacroRecords(head.bytes, MacroFormatOf(model));
}

// At most `size` bytes of a program or data file, zero-filled to `size`; nullopt when unreadable.
std::optional<std::vector<uint8_t>> ReadFixedSize(const std::filesystem::path& path, std::size_t size) {
  app::FileHead head = app::ReadFileHead(path, size);
  if (!head.Read()) return std::nullopt;
  if (head.outcome == app::FileHead::Outcome::Larger) {
    platform::Trace("the file " + path.string() + " is larger than " + std::to_string(size) +
                    " bytes; only its first " + std::to_string(size) + " are read");
  }
  head.bytes.resize(size, 0);
  return std::move(head.bytes);
}

std::optional<std::vector<uint8_t>> ReadKeyboardImage() {
  auto path = ProgramFilePath(kKeyboardDefaultsFile);
  if (!path) return std::nullopt;
  return ReadFixedSize(*path, kKeyboardImageSize);
}

// The names of a folder's macro files that the program can save, rename and delete again; the
// others are left out with a trace line.
std::vector<std::u16string> UsableHexFileNames(const std::filesystem::path& folder) {
  // A file whose first save still waits is listed too.
  macro_file_writer::Flush();
  std::vector<std::u16string> usable;
  std::vector<std::string> names;
  if (folder.empty() || !platform::files::ListHexFiles(folder.string(), names)) return usable;
  for (const std::string& name : names) {
    if (!IsUsableMacroFileName(name)) {
      platform::Trace("macro files: " + folder.string() + ": the file name \"" + PrintableName(name) +
                      "\" cannot be used by the program; the file is not listed");
      continue;
    }
    usable.push_back(platform::FromUtf8(name));
  }
  return usable;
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
  auto items = ReadMacroFile(*file, DeviceModel::K27, path == MacroDataNames::KeyboardMacroFile);
  if (!items) return false;
  KeyboardMacroList.Set(std::move(*items));
  return true;
}

bool DataFileManager::LoadMacroFile(DeviceModel model, std::u16string_view name, bool isImport) {
  if (model == DeviceModel::K27) return LoadKeyboardMacroFile(name);
  std::optional<std::filesystem::path> file = isImport ? std::optional(app::ToPath(name)) : DataOrProgramFile(name);
  if (!file) return false;
  auto items = ReadMacroFile(*file, model, !isImport);
  if (!items) return false;
  MacroFileListOf(model).Set(std::move(*items));
  return true;
}

bool DataFileManager::LoadMacroFolderFile(DeviceModel model, std::u16string_view path, std::u16string_view key) {
  if (model == DeviceModel::K27) return false;
  auto items = ReadMacroFile(app::ToPath(path), model, true);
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
    for (const std::u16string& name : UsableHexFileNames(*dataFolder)) {
      LoadMacroFolderFile(model, app::FromPath(*dataFolder / app::ToPath(name)), name);
    }
    return;
  }
  // First run: seed the folder from the program folder's defaults, never overwriting a file.
  const std::vector<std::u16string> names = UsableHexFileNames(*defaultFolder);
  if (!app::CreateFolderTree(*dataFolder, 0700)) {
    NoteMacroFileProblem("the macro folder " + dataFolder->string() + " cannot be created");
    return;
  }
  for (const std::u16string& name : names) {
    const std::filesystem::path source = *defaultFolder / app::ToPath(name);
    const std::filesystem::path copy = *dataFolder / app::ToPath(name);
    app::CopyFileNoOverwrite(source, copy, app::FileAccess::Private);
    LoadMacroFolderFile(model, app::FromPath(source), name);
    // Later saves write the copy: a default longer than the readers take made a copy as long.
    if (IsLongerMacroFile(source)) NoteLongerMacroFile(copy, true);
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
    if (auto content = ReadFixedSize(*file, bytes.size())) std::copy_n(content->begin(), bytes.size(), bytes.begin());
  }
  DriverTempData.Set(bytes);
}

bool DataFileManager::SaveDriverTempData(std::u16string_view name) {
  auto file = MacroDataPath(u"", name);
  if (!file) return false;
  const std::array<uint8_t, 4> bytes = DriverTempData.Copy();
  return app::WriteFileAtomically(*file, bytes, app::FileAccess::Private);
}

void ListHexFiles(std::u16string_view folder, std::vector<std::u16string>& names) {
  if (folder.empty()) return;
  for (std::u16string& name : UsableHexFileNames(app::ToPath(folder))) {
    names.push_back(std::move(name));
  }
}

bool RenameMacroFile(std::u16string_view oldName, std::u16string_view newName, std::u16string_view subFolder) {
  auto from = MacroDataPath(subFolder, oldName);
  auto to = MacroDataPath(subFolder, newName);
  if (!from || !to) return false;
  // A waiting save of the old name would otherwise bring the file back after the rename.
  macro_file_writer::Flush();
  if (!app::RenameNoReplace(*from, *to)) return false;
  MoveUnreadableMacroFileNote(*from, *to);
  return true;
}

bool DeleteMacroFile(std::u16string_view fileName, std::u16string_view subFolder) {
  auto path = MacroDataPath(subFolder, fileName);
  if (!path) return false;
  // A waiting save would otherwise bring the file back after the deletion.
  macro_file_writer::Flush();
  if (!app::DeleteRegularFile(*path)) return false;
  MoveUnreadableMacroFileNote(*path, {});
  return true;
}

bool InitMacroDataRoot(const std::filesystem::path& root) {
  MacroDataRoot.Set(root);
  if (!root.empty() && app::CreateFolderTree(root, 0700)) return true;
  NoteMacroFileProblem(root.empty()
                           ? std::string("no folder for the macro files: neither XDG_DATA_HOME nor HOME is set")
                           : "the macro folder " + root.string() + " cannot be created");
  return false;
}

bool InitMacroDataRoot() { return InitMacroDataRoot(DefaultMacroDataRoot()); }
