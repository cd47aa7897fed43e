/*
 * Converts between the fixed-size records of macro files and lists of MacroItem, and decides which
 * files may be written. On reading, bytes are cut into records, each split into a name field and a
 * data field, and the data is trimmed by the model's rule; on saving, the items are padded back to
 * full records in a snapshot that is then written as a whole. Two shared sets, guarded by one
 * mutex, remember the files that could not be read or were longer than the read limit. Readers set
 * those notes, and the edit, append and snapshot checks consult them, so a file must be read
 * before its note can protect it.
 */
#include "app/macros/macro_file.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "app/files/file_io.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "platform/trace.h"

MacroRecordFormat MacroFormatOf(DeviceModel model) {
  switch (model) {
    case DeviceModel::K27:
      return {32, 144, MacroTrimRule::kKeepAll};
    case DeviceModel::R8X:
      return {32, 224, MacroTrimRule::kLengthByte};
    case DeviceModel::R8X_Driver:
      return {32, 2016, MacroTrimRule::kKeepAll};
    case DeviceModel::T402:
    case DeviceModel::T417:
      return {16, 224, MacroTrimRule::kTerminator};
    case DeviceModel::T530:
      return {16, 488, MacroTrimRule::kTerminator};
  }
  // Reached for a value that none of the cases lists.
  return {};
}

// The numbers are the trim modes that RuleOfMode turns back into trim rules: 0 is the length byte,
// 1 to 3 the terminator, anything else keeps all data. They must agree with MacroFormatOf, or an
// imported macro would be trimmed differently from the same record in a list file.
int ImportTrimModeOf(DeviceModel model) {
  switch (model) {
    case DeviceModel::R8X:
      return 0;
    case DeviceModel::T402:
    case DeviceModel::T417:
      return 1;
    case DeviceModel::T530:
      return 3;
    case DeviceModel::R8X_Driver:
    case DeviceModel::K27:
      break;
  }
  return 5;
}

// Swaps in place, pair by pair. With an odd length the last byte stays where it is: length 5 swaps
// bytes 0 and 1, then 2 and 3.
void SwapUtf16ByteOrder(uint8_t* buffer, int length) {
  if (buffer == nullptr || length <= 0) return;
  for (int i = 0; i + 1 < length; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

// Names are stored with the high byte first, so "A" becomes 00 41. A 16-byte field takes 8 units;
// a longer name is cut, and a name that fills the field has no zero unit after it.
std::vector<uint8_t> EncodeMacroName(std::u16string_view name, std::size_t nameLen) {
  std::vector<uint8_t> field(nameLen, 0);
  std::size_t units = std::min(name.size(), nameLen / 2);
  for (std::size_t i = 0; i < units; ++i) {
    field[2 * i] = static_cast<uint8_t>(name[i] >> 8);
    field[2 * i + 1] = static_cast<uint8_t>(name[i] & 0xFF);
  }
  return field;
}

// Stops at the first zero unit or at the end of the field, so a name that fills its field needs no
// terminator.
std::u16string DecodeMacroName(std::span<const uint8_t> field) {
  std::u16string name;
  for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
    char16_t unit = static_cast<char16_t>((field[i] << 8) | field[i + 1]);
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

// The result is exactly nameLen + dataLen bytes, which the reader relies on to find the next
// record. Shorter data is padded with zeros and longer data is cut.
std::vector<uint8_t> EncodeMacroRecord(const MacroItem& item, std::size_t dataLen, std::size_t nameLen) {
  std::vector<uint8_t> record = EncodeMacroName(item.name, nameLen);
  record.resize(nameLen + dataLen, 0);
  // A damaged item has empty data, so its original bytes are written back instead; otherwise
  // saving the list would wipe its steps.
  const std::vector<uint8_t>& data = item.IsDamaged() ? item.undecodable : item.data;
  std::size_t n = std::min(data.size(), dataLen);
  std::copy_n(data.begin(), n, record.begin() + static_cast<std::ptrdiff_t>(nameLen));
  return record;
}

// Walks step by step rather than searching for the first 00, because a step's own bytes may be
// zero. For 01 04 04 10 00 00 it goes from 0 to 2 to 5 and returns 6, terminator included; the
// zero at index 4 belongs to the 04 step. If the data ends first, even in the middle of a step,
// the result is 0.
std::size_t TerminatedMacroLength(std::span<const uint8_t> data) {
  std::size_t p = 0;
  while (p < data.size() && data[p] != 0x00) {
    switch (data[p]) {
      case 0x01:
      case 0x02:
      case 0x03:
      case 0x81:
      case 0x82:
      case 0x83:
      case 0xFD:
        p += 2;
        break;
      case 0x04:
      case 0xFE:
        p += 3;
        break;
      default:
        p += 1;
        break;
    }
  }
  return p < data.size() ? p + 1 : 0;
}

// The length found never exceeds the data, so this only shortens. Data without a terminator
// becomes empty, which DecodeRecord takes as the sign of damage.
void TrimMacroData(MacroItem& item) { item.data.resize(TerminatedMacroLength(item.data)); }

// Byte 1 counts the bytes that follow the first two: a value of 6 keeps 8 bytes. The count is
// limited to the data present, so the resize never adds bytes.
void TrimMacroData_R8X(MacroItem& item) {
  if (item.data.size() < 2) return;
  std::size_t keep = std::min<std::size_t>(item.data[1] + 2u, item.data.size());
  item.data.resize(keep);
}

namespace {

void Trim(MacroItem& item, MacroTrimRule rule) {
  switch (rule) {
    case MacroTrimRule::kLengthByte:
      TrimMacroData_R8X(item);
      break;
    case MacroTrimRule::kTerminator:
      TrimMacroData(item);
      break;
    case MacroTrimRule::kKeepAll:
      break;
  }
}

MacroTrimRule RuleOfMode(int trimMode) {
  if (trimMode == 0) return MacroTrimRule::kLengthByte;
  if (trimMode >= 1 && trimMode <= 3) return MacroTrimRule::kTerminator;
  return MacroTrimRule::kKeepAll;
}

// The record must hold at least nameLen bytes; both callers check the size before calling.
MacroItemPtr DecodeRecord(std::span<const uint8_t> record, std::size_t nameLen, MacroTrimRule rule) {
  auto item = std::make_shared<MacroItem>();
  item->name = DecodeMacroName(record.first(nameLen));
  auto data = record.subspan(nameLen);
  item->data.assign(data.begin(), data.end());
  // A macro without steps still keeps its single 00 byte, so data left empty under the terminator
  // rule means that no terminator was found.
  Trim(*item, rule);
  // Steps without their terminator: the record is kept as it was read, not emptied on the next save.
  if (rule == MacroTrimRule::kTerminator && item->data.empty() && !data.empty()) {
    item->undecodable.assign(data.begin(), data.end());
    platform::Trace(u"macro \"" + item->name + u"\" is damaged: its steps have no end; it is kept unchanged");
  }
  return item;
}

}  // namespace

// Only whole records are decoded. With 240-byte records, 500 bytes give the records at 0 and 240,
// and the last 20 bytes are ignored.
MacroList DecodeMacroRecords(std::span<const uint8_t> bytes, const MacroRecordFormat& format) {
  MacroList list;
  const std::size_t size = format.RecordSize();
  if (size == 0) return list;
  for (std::size_t offset = 0; offset + size <= bytes.size(); offset += size) {
    auto record = bytes.subspan(offset, size);
    // A record without a name is skipped, not taken as the end, so later records are still read
    // and an item's list position can differ from its record number.
    if (DecodeMacroName(record.first(format.nameLen)).empty()) continue;
    list.push_back(DecodeRecord(record, format.nameLen, format.trim));
  }
  return list;
}

// The whole records that fit in the read limit: 240-byte records in 204800 bytes give 853. A
// record size of 0 gives 0, which avoids the division.
std::size_t MaxMacroRecords(std::size_t dataLen, std::size_t nameLen) {
  const std::size_t record = dataLen + nameLen;
  return record == 0 ? 0 : kMacroFileReadLimit / record;
}

namespace {

// Guards both sets below. It is not recursive, so code already holding it must use the sets
// directly and not call Note or IsNoted.
std::mutex g_unreadMutex;
// The files noted unreadable, and those noted longer than the read bound.
std::set<std::string>& UnreadFiles() {
  static auto* files = new std::set<std::string>();  // lives as long as the program
  return *files;
}
std::set<std::string>& LongerFiles() {
  static auto* files = new std::set<std::string>();  // lives as long as the program
  return *files;
}

// Different spellings of a path, such as "a/./b.hex" and "a/b.hex", share one note. The path is
// compared as text only; links are not resolved.
std::string UnreadKey(const std::filesystem::path& path) { return path.lexically_normal().string(); }

void Note(std::set<std::string>& files, const std::filesystem::path& path, bool noted) {
  if (path.empty()) return;
  std::lock_guard<std::mutex> lock(g_unreadMutex);
  if (noted) {
    files.insert(UnreadKey(path));
  } else {
    files.erase(UnreadKey(path));
  }
}

bool IsNoted(const std::set<std::string>& files, const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(g_unreadMutex);
  return !path.empty() && files.count(UnreadKey(path)) != 0;
}

}  // namespace

// Passing false removes the note, so a later read that succeeds makes the file writable again.
void NoteUnreadableMacroFile(const std::filesystem::path& path, bool unreadable) {
  Note(UnreadFiles(), path, unreadable);
}

bool IsUnreadableMacroFile(const std::filesystem::path& path) { return IsNoted(UnreadFiles(), path); }

void NoteLongerMacroFile(const std::filesystem::path& path, bool longer) { Note(LongerFiles(), path, longer); }

bool IsLongerMacroFile(const std::filesystem::path& path) { return IsNoted(LongerFiles(), path); }

// Both sets change under one lock, so no other thread sees the note missing between the two names.
// An empty `to` just drops the notes, as after a deletion.
void MoveUnreadableMacroFileNote(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::lock_guard<std::mutex> lock(g_unreadMutex);
  for (std::set<std::string>* files : {&UnreadFiles(), &LongerFiles()}) {
    if (files->erase(UnreadKey(from)) != 0 && !to.empty()) files->insert(UnreadKey(to));
  }
}

void ForgetUnreadableMacroFilesForTest() {
  std::lock_guard<std::mutex> lock(g_unreadMutex);
  UnreadFiles().clear();
  LongerFiles().clear();
}

// Without a path there is no file to protect, so the edit is allowed.
MacroAppend CheckMacroEdit(const std::optional<std::filesystem::path>& path) {
  if (!path) return MacroAppend::kAllowed;
  if (IsUnreadableMacroFile(*path)) {
    platform::Trace("macro files: " + path->string() + " could not be read; it is kept as it is, and not changed");
    return MacroAppend::kFileUnread;
  }
  if (IsLongerMacroFile(*path)) {
    platform::Trace("macro files: " + path->string() + " is longer than " + std::to_string(kMacroFileReadLimit) +
                    " bytes; it is kept as it is, and not changed");
    return MacroAppend::kFileLonger;
  }
  return MacroAppend::kAllowed;
}

MacroAppend CheckMacroAppend(const std::optional<std::filesystem::path>& path, std::size_t count, std::size_t adding,
                             std::size_t dataLen, std::size_t nameLen) {
  // A protected file is refused for that reason first, whatever its number of macros.
  if (const MacroAppend kept = CheckMacroEdit(path); kept != MacroAppend::kAllowed) return kept;
  const std::size_t most = MaxMacroRecords(dataLen, nameLen);
  // Filling the file exactly is allowed: with a limit of 853, 852 + 1 passes and 853 + 1 is
  // refused.
  if (count + adding > most) {
    platform::Trace("macro files: " + (path ? path->string() : std::string("the file")) + " would hold " +
                    std::to_string(count + adding) + " macros, more than the " + std::to_string(most) +
                    " that are read back; refused");
    return MacroAppend::kFileFull;
  }
  return MacroAppend::kAllowed;
}

// Returns a text key in the form LanguageText takes, not the translated text; it is empty when
// nothing was refused.
std::u16string_view MacroAppendRefusalText(MacroAppend check) {
  switch (check) {
    case MacroAppend::kFileFull:
      return u"*640";
    case MacroAppend::kFileUnread:
      return u"*641";
    case MacroAppend::kFileLonger:
      return u"*642";
    case MacroAppend::kAllowed:
      break;
  }
  return {};
}

// The records are copied into the snapshot, so writing it later does not depend on the list. The
// notes on unread and longer files block only files in the data folder, while the limit on the
// number of records also applies to exports.
std::optional<MacroFileSnapshot> SnapshotMacroFile(const MacroList& list, std::u16string_view fileName, bool inDataRoot,
                                                   std::u16string_view subFolder, std::size_t dataLen,
                                                   std::size_t nameLen) {
  MacroFileSnapshot snapshot;
  if (inDataRoot) {
    auto joined = MacroDataPath(subFolder, fileName);
    if (!joined) return std::nullopt;
    snapshot.path = *joined;
  } else {
    if (fileName.empty()) return std::nullopt;
    snapshot.path = app::ToPath(fileName);
  }
  // A file the program could not read is kept as it is: writing the list shown would lose its macros.
  if (inDataRoot && IsUnreadableMacroFile(snapshot.path)) {
    platform::Trace("macro files: " + snapshot.path.string() + " could not be read; it is not written over");
    return std::nullopt;
  }
  // Nor is one longer than the readers take: the list holds only its first macros.
  if (inDataRoot && IsLongerMacroFile(snapshot.path)) {
    platform::Trace("macro files: " + snapshot.path.string() + " is longer than " +
                    std::to_string(kMacroFileReadLimit) + " bytes; it is not written over");
    return std::nullopt;
  }
  // A file longer than the read bound would lose its last macros at the next start.
  const std::size_t records = static_cast<std::size_t>(
      std::count_if(list.begin(), list.end(), [](const MacroItemPtr& item) { return item != nullptr; }));
  if (records > MaxMacroRecords(dataLen, nameLen)) {
    platform::Trace("macro files: " + snapshot.path.string() + " would hold " + std::to_string(records) +
                    " macros, more than the " + std::to_string(MaxMacroRecords(dataLen, nameLen)) +
                    " read back; not written");
    return std::nullopt;
  }
  // Null items are counted here but skipped below, so this may reserve more than is used.
  snapshot.bytes.reserve(list.size() * (dataLen + nameLen));
  for (const MacroItemPtr& item : list) {
    if (!item) continue;
    auto record = EncodeMacroRecord(*item, dataLen, nameLen);
    snapshot.bytes.insert(snapshot.bytes.end(), record.begin(), record.end());
  }
  // The user's own macro files are readable by the user alone; an export goes where the user chose.
  snapshot.access = inDataRoot ? app::FileAccess::Private : app::FileAccess::Umask;
  return snapshot;
}

bool SaveMacroFile(const MacroList* list, std::u16string_view fileName, bool inDataRoot, std::u16string_view subFolder,
                   std::size_t dataLen, std::size_t nameLen) {
  if (list == nullptr) return false;
  const std::optional<MacroFileSnapshot> snapshot =
      SnapshotMacroFile(*list, fileName, inDataRoot, subFolder, dataLen, nameLen);
  // A refused snapshot returns before any waiting or writing, which leaves the file as it was.
  if (!snapshot) return false;
  // A save still waiting for the same file must not land over this one afterwards.
  macro_file_writer::Flush();
  return WriteMacroFileSnapshot(*snapshot);
}

// Writes a single record with no header, the layout ImportMacroItem reads back when given the same
// two lengths.
bool ExportMacroItem(const MacroItem* item, std::size_t dataLen, std::size_t nameLen, std::u16string_view path) {
  if (item == nullptr || path.empty()) return false;
  macro_file_writer::Flush();
  return app::WriteFileAtomically(app::ToPath(path), EncodeMacroRecord(*item, dataLen, nameLen));
}

// The list changes only on success. A file shorter than one full record is refused, since its
// fields could not be split.
bool ImportMacroItem(std::u16string_view path, MacroList& list, std::size_t dataLen, std::size_t nameLen,
                     int trimMode) {
  if (nameLen + dataLen == 0) return false;
  macro_file_writer::Flush();
  const std::filesystem::path file = app::ToPath(path);
  const app::FileHead head = app::ReadFileHead(file, nameLen + dataLen);
  if (!head.Read() || head.bytes.size() < nameLen + dataLen) return false;
  if (head.outcome == app::FileHead::Outcome::Larger) {
    platform::Trace("macro import: " + file.string() + " holds more than one macro; only the first is imported");
  }
  auto item = DecodeRecord(head.bytes, nameLen, RuleOfMode(trimMode));
  // DecodeMacroRecords skips records with an empty name, so without this space the imported macro
  // would be gone after the next save and load.
  if (item->name.empty()) item->name = u" ";
  list.push_back(std::move(item));
  return true;
}

// For display only: the added text is not part of item.name, which the name checks below compare
// and the encoder saves.
std::u16string MacroShownName(const MacroItem& item) {
  if (!item.IsDamaged()) return item.name;
  return item.name + u" " + LanguageText(u"*340");
}

// The comparison is exact, including case, and null items are passed over.
bool IsMacroNameInList(std::u16string_view name, const MacroList& list) {
  return std::any_of(list.begin(), list.end(), [&](const MacroItemPtr& item) { return item && item->name == name; });
}

// The store is keyed by file name with its extension, so "Old" is looked up as "Old.hex".
bool IsMacroFileNameInStore(std::u16string_view name, const MacroFolderStore& store) {
  std::u16string key(name);
  key += u".hex";
  return store.count(key) != 0;
}

// Looks at the macro names inside the lists of the store, not at the file names that key them.
bool IsMacroNameInStore(std::u16string_view name, const MacroFolderStore& store) {
  return std::any_of(store.begin(), store.end(),
                     [&](const auto& entry) { return IsMacroNameInList(name, entry.second); });
}
