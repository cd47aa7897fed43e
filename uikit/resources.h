#pragma once
// Where the kit finds its files, and the language text table.
//
// The resource path is the skin folder (layouts, images, languages); skin-relative names may use
// backslashes ("XML\main_frame.xml"). The text table maps text ids ("*088") to the texts of the
// loaded language files; asking for an id it lacks gives the id back.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "uikit/types.h"

namespace uikit {

// Folder of the program (ending in '/'); defaults to the folder of the running executable.
void SetInstancePath(const CDuiString& path);
CDuiString GetInstancePath();
// Skin folder (ending in '/'); empty until set.
void SetResourcePath(const CDuiString& path);
CDuiString GetResourcePath();
// The real path of a skin file: an absolute name unchanged, else the resource path + name.
std::string ResolveSkinFile(const CDuiString& name);

// The largest language file and skin image read: far above the shipped ones (tens of kilobytes).
inline constexpr size_t kMaxLanguageFileBytes = size_t{1} << 20;
inline constexpr size_t kMaxSkinImageBytes = size_t{4} << 20;

// Reads the skin file `path` whole into `bytes` when it is a regular file of at most `limit` bytes,
// without ever blocking (a FIFO, a device or a huge file in its place is refused, not read without
// end). False, with `why` saying why ("not a regular file", "larger than N bytes", "cannot read
// the file") and `bytes` empty, otherwise.
bool ReadSkinFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& why);

class CResourceManager {
 public:
  static CResourceManager* GetInstance();

  // Reads a language file (skin-relative or absolute): every element "Text" with attributes "id" and
  // "value" (names without regard to case) sets that text. Texts of earlier files that this one does
  // not name stay. Returns false, leaving the table as it was, when the file cannot be read or parsed
  // (only a regular file of at most kMaxLanguageFileBytes is read; the trace says why).
  bool LoadLanguage(const CDuiString& file);
  // The text of `id`, or `id` itself when no loaded file names it.
  CDuiString GetText(const CDuiString& id) const;
  bool HasText(const CDuiString& id) const;
  void SetText(const CDuiString& id, const CDuiString& text);
  // Forgets every text (tests).
  void ResetLanguage();

 private:
  mutable std::mutex mutex_;
  std::map<CDuiString, CDuiString> texts_;
};

}  // namespace uikit
