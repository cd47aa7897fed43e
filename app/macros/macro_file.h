#pragma once
// Macro files ("Hex File", *.hex): fixed-size records back to back, no header, count or checksum.
// A record is a name field (the name's UTF-16 units big-endian, zero-padded, no terminator when
// the name fills it) followed by a data field (the encoded steps, zero-padded).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/macros/macro_file_writer.h"
#include "app/stores/device_model.h"
#include "app/stores/macro_item.h"

// How a record's data field is cut back to the macro's own bytes when read.
enum class MacroTrimRule {
  kLengthByte,  // R8X: the first data[1] + 2 bytes
  kTerminator,  // T402, T417, T530: up to and including the step walk's terminating 0x00
  kKeepAll,     // R8X_Driver, K27: the whole field
};

struct MacroRecordFormat {
  std::size_t nameLen = 0;
  std::size_t dataLen = 0;
  MacroTrimRule trim = MacroTrimRule::kKeepAll;
  std::size_t RecordSize() const { return nameLen + dataLen; }
};

// The record format of each model's macro files.
MacroRecordFormat MacroFormatOf(DeviceModel model);

// The trim modes the macro pages pass to ImportMacroItem: 0 length byte, 1..3 terminator, other keep all.
int ImportTrimModeOf(DeviceModel model);

// Exchanges the two bytes of every 16-bit unit of the first `length` bytes (an odd last byte stays).
void SwapUtf16ByteOrder(uint8_t* buffer, int length);

// The name field of `nameLen` bytes for `name`: at most nameLen / 2 units, big-endian, zero-padded.
std::vector<uint8_t> EncodeMacroName(std::u16string_view name, std::size_t nameLen);
// The name of a big-endian name field: the units up to the first zero unit, or all of them.
std::u16string DecodeMacroName(std::span<const uint8_t> field);

// One whole record of `item`: its name field and its data field (data cut or zero-padded; a
// damaged item's undecodable bytes as they were read).
std::vector<uint8_t> EncodeMacroRecord(const MacroItem& item, std::size_t dataLen, std::size_t nameLen);

// The named records of a file's bytes (records with an empty name are skipped; a shorter tail is
// ignored), each trimmed by `format.trim`. A record the trim cannot decode becomes a damaged item
// (MacroItem::undecodable) that keeps its bytes.
MacroList DecodeMacroRecords(std::span<const uint8_t> bytes, const MacroRecordFormat& format);

// Keeps the first data[1] + 2 bytes (never more than the data holds); data of fewer than 2 bytes stays.
void TrimMacroData_R8X(MacroItem& item);
// Keeps the data up to and including its terminating 0x00 step byte; empty when there is none.
void TrimMacroData(MacroItem& item);
// The length TrimMacroData keeps (0 when there is no terminator).
std::size_t TerminatedMacroLength(std::span<const uint8_t> data);

// The file SaveMacroFile writes, taken now: every item of `list` encoded as one record, and the
// path MacroDataRoot + subFolder + fileName when `inDataRoot` (fileName must be a safe file name,
// subFolder a backslash-separated sub-folder like "\" or "\MacroMouseT402Data\"), else the path
// fileName as given. Nullopt when the name is refused, when the list holds more than
// MaxMacroRecords (the file would not be read back whole), or when the path is a macro file that
// could not be read whole (IsUnreadableMacroFile, IsLongerMacroFile). For the background writer (macro_file_writer.h).
std::optional<MacroFileSnapshot> SnapshotMacroFile(const MacroList& list, std::u16string_view fileName, bool inDataRoot,
                                                   std::u16string_view subFolder, std::size_t dataLen,
                                                   std::size_t nameLen);

// Writes SnapshotMacroFile's file now, after the saves already handed to the background writer.
// The file is replaced atomically. False when nothing was written: no list, a refused name or a
// failed write.
bool SaveMacroFile(const MacroList* list, std::u16string_view fileName, bool inDataRoot, std::u16string_view subFolder,
                   std::size_t dataLen, std::size_t nameLen);
inline bool SaveMacroFile(const MacroList& list, std::u16string_view fileName, bool inDataRoot,
                          std::u16string_view subFolder, std::size_t dataLen, std::size_t nameLen) {
  return SaveMacroFile(&list, fileName, inDataRoot, subFolder, dataLen, nameLen);
}

// Writes one item as a file of exactly one record at `path` now, after the saves already handed to
// the background writer. False for no item or a failed write.
bool ExportMacroItem(const MacroItem* item, std::size_t dataLen, std::size_t nameLen, std::u16string_view path);

// Reads the first record of the file at `path` (after the saves already handed to the background
// writer are written) into a new item appended to `list`: an empty name
// becomes " "; the data field is cut by `trimMode` (0 TrimMacroData_R8X, 1 to 3 TrimMacroData,
// other values keep the whole field). Only that one record is read from the file; a longer file
// is traced as such. False, with the list unchanged, when the file cannot be read or is shorter
// than one record.
bool ImportMacroItem(std::u16string_view path, MacroList& list, std::size_t dataLen, std::size_t nameLen, int trimMode);

// The text a list shows for a macro: its name, followed by the text "*340" ("(damaged)") for a
// damaged item.
std::u16string MacroShownName(const MacroItem& item);

// Every reader of a macro file reads at most this many bytes of it.
inline constexpr std::size_t kMacroFileReadLimit = 204800;

// The most records a macro file holds: as many as the read bound takes whole (853 T402 or T417,
// 406 T530, 800 R8X, 100 R8X_Driver, 1163 K27 records). No writer makes a longer file, so every
// macro saved is read back at the next start: SnapshotMacroFile refuses a longer list.
std::size_t MaxMacroRecords(std::size_t dataLen, std::size_t nameLen);
inline std::size_t MaxMacroRecords(const MacroRecordFormat& format) {
  return MaxMacroRecords(format.dataLen, format.nameLen);
}

// Macro files of the user's that the program could not read whole, and so never writes over, which
// would lose their macros for good:
// - a file that exists but could not be read (no read right, not a regular file): its macros are
//   not shown;
// - a file longer than kMacroFileReadLimit (written by an earlier version): the macros of its first
//   kMacroFileReadLimit bytes are shown and may be given to buttons, but none of them is changed,
//   since a save would write the shorter list.
// The loaders note each such file and clear the note when they read it again whole. Paths compare
// in their lexically normal form.
void NoteUnreadableMacroFile(const std::filesystem::path& path, bool unreadable);
bool IsUnreadableMacroFile(const std::filesystem::path& path);
void NoteLongerMacroFile(const std::filesystem::path& path, bool longer);
bool IsLongerMacroFile(const std::filesystem::path& path);
// A rename or a deletion of such a file takes its note along (to `to`; an empty `to` drops it).
void MoveUnreadableMacroFileNote(const std::filesystem::path& from, const std::filesystem::path& to);
// Forgets every note (tests).
void ForgetUnreadableMacroFilesForTest();

// Whether `adding` more macros may join a file of the macro data folder that holds `count` of
// records of `recordSize` bytes, at `path`: refused when the file could not be read or is longer
// than the readers take (it is kept as it is), or when the file would pass MaxMacroRecords.
enum class MacroAppend { kAllowed, kFileFull, kFileUnread, kFileLonger };
MacroAppend CheckMacroAppend(const std::optional<std::filesystem::path>& path, std::size_t count, std::size_t adding,
                             std::size_t dataLen, std::size_t nameLen);
// Whether the macros of the file of the macro data folder at `path` may be changed (renamed,
// deleted, given other steps or options) or replaced: kFileUnread or kFileLonger when the file is
// kept as it is, else kAllowed.
MacroAppend CheckMacroEdit(const std::optional<std::filesystem::path>& path);
// The text id that tells the user why an append or an edit was refused ("*640" a full file, "*641"
// a file kept unread, "*642" a file longer than the readers take); empty for kAllowed.
std::u16string_view MacroAppendRefusalText(MacroAppend check);

// Exact name tests (every code unit counts, case included).
bool IsMacroNameInList(std::u16string_view name, const MacroList& list);
bool IsMacroFileNameInStore(std::u16string_view name, const MacroFolderStore& store);  // name + ".hex" is a key
bool IsMacroNameInStore(std::u16string_view name, const MacroFolderStore& store);
