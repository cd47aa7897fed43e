// A mouse model's macro folder as the folder pages load it: files of any names (any bytes the file
// system takes) and contents. The folder store lists exactly the ".hex" files whose names the
// program can use, each with the macros the list-file loading finds in the same bytes; and each
// listed file can be renamed and deleted again, as the folder pages do.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/macros/data_file_manager.h"
#include "app/stores/shared_stores.h"
#include "macro/macro_traits.h"
#include "platform/trace.h"
#include "support/fuzz_support.h"

namespace {

bool SameMacros(const MacroList& a, const MacroList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i]->name != b[i]->name || a[i]->data != b[i]->data || a[i]->undecodable != b[i]->undecodable) return false;
  }
  return true;
}

bool WriteRaw(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size);
  ::close(fd);
  return ok;
}

// The folder listing takes ".hex" in any case, and a file named only ".hex".
bool EndsWithHex(const std::string& name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".hex") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const DeviceModel model = macro::kMacroModels[data[0] % 5];
  const std::u16string_view folderName = macro::MacroTraitsOf(model).macroFolder;
  const std::u16string subFolder = u"\\" + std::u16string(folderName) + u"\\";
  const std::string root = fuzz::Scratch() + "/data";
  const std::string folder = root + "/" + platform::ToUtf8(std::u16string(folderName));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);

  // Entries: a name length, the name, a content length (two bytes), the content.
  std::map<std::string, std::string> files;
  size_t at = 1;
  while (at < size && files.size() < 8) {
    const size_t nameLength = data[at++];
    if (at + nameLength > size) break;
    std::string name(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    if (at + 2 > size) break;
    const size_t contentLength = std::min<size_t>(data[at] << 8 | data[at + 1], size - at - 2);
    at += 2;
    const uint8_t* content = data + at;
    at += contentLength;
    if (name.size() % 2 == 0) name += ".hex";
    // Names the file system does not take.
    if (name.empty() || name == "." || name == ".." || name.size() > 255 || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
      continue;
    }
    if (WriteRaw(folder + "/" + name, content, contentLength)) {
      files[name].assign(reinterpret_cast<const char*>(content), contentLength);
    }
  }

  DataFileManager& manager = *DataFileManager::GetInstance();
  manager.LoadMacroFolder(model, folderName);
  const MacroFolderStore store = MacroFolderStoreOf(model).Copy();

  size_t expected = 0;
  for (const auto& [name, content] : files) {
    const bool listed = EndsWithHex(name) && IsUsableMacroFileName(name);
    const std::u16string key = platform::FromUtf8(name);
    FUZZ_CHECK(store.count(key) == (listed ? 1u : 0u));
    if (!listed) continue;
    ++expected;
    FUZZ_CHECK(platform::ToUtf8(key) == name);
    // The same bytes loaded as a list file give the same macros.
    MacroFileListOf(model).Set({});
    FUZZ_CHECK(manager.LoadMacroFile(model, platform::FromUtf8(folder + "/" + name), true));
    FUZZ_CHECK(SameMacros(MacroFileListOf(model).Copy(), store.at(key)));
  }
  FUZZ_CHECK(store.size() == expected);

  // What is listed can be renamed and deleted again.
  for (const auto& [key, macros] : store) {
    (void)macros;
    const std::u16string other = u"renamed by the fuzzer.hex";
    if (store.count(other) != 0) continue;
    FUZZ_CHECK(RenameMacroFile(key, other, subFolder));
    FUZZ_CHECK(RenameMacroFile(other, key, subFolder));
    FUZZ_CHECK(DeleteMacroFile(key, subFolder));
    FUZZ_CHECK(!std::filesystem::exists(folder + "/" + platform::ToUtf8(key)));
  }
  return 0;
}
