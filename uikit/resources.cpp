/*
 * Keeps the program and skin folders under one mutex, and turns skin-relative names into UTF-8
 * paths that a size-limited reader loads as bytes. LoadLanguage chains these steps: it resolves
 * the name, reads the file, parses the XML into a local map and merges that into the text table,
 * which has a mutex of its own. The resource path should be set first, because until then a
 * relative name resolves against the working directory of the process.
 */
#include "uikit/resources.h"

#include <unistd.h>

#include <pugixml.hpp>

#include "platform/files.h"
#include "platform/trace.h"
#include "uikit/strutil.h"

namespace uikit {

namespace {

std::mutex g_pathMutex;
CDuiString g_instancePath;
CDuiString g_resourcePath;

CDuiString WithSlash(CDuiString path) {
  for (auto& c : path) {
    if (c == u'\\') c = u'/';
  }
  if (!path.empty() && path.back() != u'/') path.push_back(u'/');
  return path;
}

CDuiString ExecutableFolder() {
  char buffer[4096];
  // readlink writes no terminating zero, so one byte count decides everything: the string is built
  // from exactly n bytes, and an error or an empty result falls back to the working directory.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return u"./";
  std::string path(buffer, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  // Keeps the slash itself: "/opt/kit/app" becomes "/opt/kit/".
  if (slash != std::string::npos) path.resize(slash + 1);
  return platform::FromUtf8(path);
}

}  // namespace

void SetInstancePath(const CDuiString& path) {
  std::lock_guard lock(g_pathMutex);
  g_instancePath = WithSlash(path);
}

CDuiString GetInstancePath() {
  std::lock_guard lock(g_pathMutex);
  // Filled on first use and then remembered. Setting an empty path clears it again, so the next
  // call returns to the executable's folder.
  if (g_instancePath.empty()) g_instancePath = ExecutableFolder();
  return g_instancePath;
}

void SetResourcePath(const CDuiString& path) {
  std::lock_guard lock(g_pathMutex);
  g_resourcePath = path.empty() ? CDuiString() : WithSlash(path);
}

CDuiString GetResourcePath() {
  std::lock_guard lock(g_pathMutex);
  return g_resourcePath;
}

std::string ResolveSkinFile(const CDuiString& name) {
  std::string file = SkinPathToUtf8(name);
  // Tested after backslashes have become slashes, so a name that starts with a backslash also
  // counts as absolute.
  if (!file.empty() && file[0] == '/') return file;
  return SkinPathToUtf8(GetResourcePath()) + file;
}

bool ReadSkinFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& why) {
  const platform::files::ReadResult read = platform::files::ReadFileUpTo(path, limit, bytes);
  switch (read.status) {
    case platform::files::ReadStatus::Ok:
      return true;
    case platform::files::ReadStatus::Truncated:
      why = "larger than " + std::to_string(limit) + " bytes";
      break;
    case platform::files::ReadStatus::NotRegularFile:
      why = "not a regular file";
      break;
    case platform::files::ReadStatus::NotFound:
    case platform::files::ReadStatus::Failed:
      why = "cannot read the file";
      break;
  }
  // Every failure ends here, so bytes left by a truncated read do not reach the caller.
  bytes.clear();
  return false;
}

CResourceManager* CResourceManager::GetInstance() {
  static CResourceManager instance;
  return &instance;
}

bool CResourceManager::LoadLanguage(const CDuiString& file) {
  std::string path = ResolveSkinFile(file);
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadSkinFile(path, kMaxLanguageFileBytes, bytes, why)) {
    platform::Trace("uikit: cannot read language file " + path + ": " + why);
    return false;
  }
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size());
  if (!result) {
    platform::Trace("uikit: cannot read language file " + path + ": " + result.description());
    return false;
  }
  // Filled without holding mutex_, so readers of the table are not held up by file reading and
  // parsing.
  std::map<CDuiString, CDuiString> loaded;
  // Walk every element; "Text" elements carry id and value.
  struct Walker : pugi::xml_tree_walker {
    std::map<CDuiString, CDuiString>* out;
    bool for_each(pugi::xml_node& node) override {
      // Returning true keeps the traversal going; false would end it for the whole document.
      if (node.type() != pugi::node_element) return true;
      if (!EqualsNoCase(platform::FromUtf8(node.name()), u"Text")) return true;
      CDuiString id;
      CDuiString value;
      bool hasId = false;
      bool hasValue = false;
      for (pugi::xml_attribute a : node.attributes()) {
        CDuiString name = platform::FromUtf8(a.name());
        if (EqualsNoCase(name, u"id")) {
          id = platform::FromUtf8(a.value());
          hasId = true;
        } else if (EqualsNoCase(name, u"value")) {
          value = platform::FromUtf8(a.value());
          hasValue = true;
        }
      }
      // Both attributes must be present, but either may be empty. When an id repeats within the
      // file, the last one wins.
      if (hasId && hasValue) (*out)[id] = value;
      return true;
    }
  } walker;
  walker.out = &loaded;
  doc.traverse(walker);
  std::lock_guard lock(mutex_);
  for (auto& [id, value] : loaded) texts_[id] = value;
  return true;
}

CDuiString CResourceManager::GetText(const CDuiString& id) const {
  std::lock_guard lock(mutex_);
  auto it = texts_.find(id);
  // The text is copied while the lock is held, so a later change to the table cannot affect the
  // caller's string.
  return it == texts_.end() ? id : it->second;
}

bool CResourceManager::HasText(const CDuiString& id) const {
  std::lock_guard lock(mutex_);
  return texts_.count(id) != 0;
}

void CResourceManager::SetText(const CDuiString& id, const CDuiString& text) {
  std::lock_guard lock(mutex_);
  texts_[id] = text;
}

void CResourceManager::ResetLanguage() {
  std::lock_guard lock(mutex_);
  texts_.clear();
}

}  // namespace uikit
