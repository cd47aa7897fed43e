/*
 * Keeps named pointer values in a small tab-separated text file. The store holds no values in
 * memory: Read parses the file afresh, while Write loads it, merges the new entries and replaces
 * the whole file, both under one mutex. StoredPointerSystem sits on top and turns numbers into
 * decimal text and back under one fixed key; a text that is not a whole number comes back as
 * unknown.
 */
#include "platform/pointer.h"

#include <sstream>

#include "platform/files.h"
#include "platform/trace.h"

namespace platform {
namespace {

constexpr char kSystemKey[] = "System";

// Tabs separate the fields and line ends the records, and nothing is escaped, so a text holding
// either would be read back as different fields.
bool Plain(std::string_view text) { return text.find_first_of("\t\r\n") == std::string_view::npos; }

std::optional<int> ToInt(const std::optional<std::string>& text) { return ParseWholeNumber<int>(text); }

}  // namespace

bool WriteTextFileAtomically(const std::filesystem::path& file, const std::string& text, unsigned newFileMode) {
  if (!files::CreateFolders(file.parent_path().string(), 0700)) return false;
  return files::WriteFileAtomic(file.string(),
                                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                static_cast<mode_t>(newFileMode));
}

PointerValueStore::PointerValueStore(std::filesystem::path file) : file_(std::move(file)) {}

// Takes no lock itself: callers hold mutex_, which also guards lastProblem_, changed here despite
// the const. Locking again here would deadlock, as the mutex is not recursive.
std::optional<PointerValueStore::Values> PointerValueStore::Load(bool* unreadable) const {
  if (unreadable != nullptr) *unreadable = false;
  if (file_.empty()) return std::nullopt;
  std::vector<uint8_t> bytes;
  const files::ReadResult read = files::ReadFileUpTo(file_.string(), kMaxPointerSettingsBytes, bytes);
  std::string problem;
  switch (read.status) {
    case files::ReadStatus::Ok:
    case files::ReadStatus::NotFound:
      break;
    case files::ReadStatus::NotRegularFile:
      problem = "is not a regular file";
      break;
    case files::ReadStatus::Truncated:
      problem = "is longer than " + std::to_string(kMaxPointerSettingsBytes) + " bytes";
      break;
    case files::ReadStatus::Failed:
      problem = "cannot be read";
      // Set for this case alone: the other problems count as no file, which Write may replace, but
      // here there may be values worth keeping.
      if (unreadable != nullptr) *unreadable = true;
      break;
  }
  // A good or missing file leaves `problem` empty and so resets lastProblem_; the same problem is
  // traced again if it returns later.
  if (problem != lastProblem_) {
    if (!problem.empty()) Trace("pointer settings: " + file_.string() + " " + problem + "; it is taken as no file");
    lastProblem_ = problem;
  }
  if (read.status != files::ReadStatus::Ok) return std::nullopt;
  Values values;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(in, line)) {
    size_t tab1 = line.find('\t');
    if (tab1 == std::string::npos) continue;
    size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    // The value is everything after the second tab, further tabs included. Of two lines with the
    // same key and name the later wins. Lines with fewer than two tabs are skipped, so the next
    // Write does not carry them over.
    values[{line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1)}] = line.substr(tab2 + 1);
  }
  return values;
}

bool PointerValueStore::IsReadable() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Load().has_value();
}

std::optional<std::string> PointerValueStore::Read(std::string_view key, std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto values = Load();
  if (!values) return std::nullopt;
  auto it = values->find({std::string(key), std::string(name)});
  if (it == values->end()) return std::nullopt;
  return it->second;
}

bool PointerValueStore::Write(std::string_view key, const std::vector<std::pair<std::string, std::string>>& entries) {
  if (file_.empty() || !Plain(key)) return false;
  // All entries are checked before the file is touched, so one bad text rejects the whole set and
  // changes nothing.
  for (const auto& [name, value] : entries) {
    if (!Plain(name) || !Plain(value)) return false;
  }
  // Held from the load to the replacement: otherwise two Writes through this store could start
  // from the same content and the later would drop the other's values.
  std::lock_guard<std::mutex> lock(mutex_);
  bool unreadable = false;
  Values values = Load(&unreadable).value_or(Values());
  if (unreadable) return false;  // a file that may hold values the program could not read is kept
  for (const auto& [name, value] : entries) values[{std::string(key), name}] = value;
  std::ostringstream out;
  // The map is sorted by key, then name, so the same values give the same file whatever order they
  // were set in.
  for (const auto& [where, value] : values) out << where.first << '\t' << where.second << '\t' << value << '\n';
  return WriteTextFileAtomically(file_, out.str(), 0600);
}

std::optional<std::array<int, 3>> StoredPointerSystem::GetMouse() {
  auto t1 = ToInt(store_.Read(kSystemKey, "MouseThreshold1"));
  auto t2 = ToInt(store_.Read(kSystemKey, "MouseThreshold2"));
  auto acc = ToInt(store_.Read(kSystemKey, "MouseAcceleration"));
  // All three or none: a partly stored set counts as unknown rather than being filled with made-up
  // numbers.
  if (!t1 || !t2 || !acc) return std::nullopt;
  return std::array<int, 3>{*t1, *t2, *acc};
}

std::optional<int> StoredPointerSystem::GetMouseSpeed() { return ToInt(store_.Read(kSystemKey, "MouseSpeed")); }

std::optional<int> StoredPointerSystem::GetDoubleClickTime() {
  return ToInt(store_.Read(kSystemKey, "DoubleClickTime"));
}

std::optional<int> StoredPointerSystem::GetWheelScrollLines() {
  return ToInt(store_.Read(kSystemKey, "WheelScrollLines"));
}

bool StoredPointerSystem::SetMouseSpeed(int speed) {
  return store_.Write(kSystemKey, {{"MouseSpeed", std::to_string(speed)}});
}

bool StoredPointerSystem::SetMouse(const std::array<int, 3>& values) {
  // One Write for all three, so they reach the file in a single replacement and a failure leaves
  // the old three together.
  return store_.Write(kSystemKey, {{"MouseThreshold1", std::to_string(values[0])},
                                   {"MouseThreshold2", std::to_string(values[1])},
                                   {"MouseAcceleration", std::to_string(values[2])}});
}

bool StoredPointerSystem::SetDoubleClickTime(int milliseconds) {
  return store_.Write(kSystemKey, {{"DoubleClickTime", std::to_string(milliseconds)}});
}

bool StoredPointerSystem::SetWheelScrollLines(int lines) {
  // The page setting -1 is stored as "-1", which ParseWholeNumber reads back with its sign.
  return store_.Write(kSystemKey, {{"WheelScrollLines", std::to_string(lines)}});
}

std::filesystem::path DefaultPointerSettingsFile(const char* xdgConfigHome, const char* home) {
  std::filesystem::path base;
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    base = xdgConfigHome;
  } else if (home != nullptr && home[0] == '/') {
    base = std::filesystem::path(home) / ".config";
  } else {
    // The store takes an empty path as having no file: reads find nothing and Write returns false.
    return {};
  }
  return base / "halberd" / "pointer-settings";
}

}  // namespace platform
