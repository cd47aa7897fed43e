/*
 * Keeps the functions by which pages and key dialogs are made, so that callers need only a class
 * name or a model. Registering replaces an earlier entry, and an empty function removes it. Each
 * lookup copies the function under the lock and calls it after unlocking, so a creator or a modal
 * dialog may use the registry itself.
 */
#include "pages/common/subpages.h"

#include <map>
#include <mutex>

#include "uikit/strutil.h"

namespace pages {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::u16string, SubPageCreator> creators;  // by lower-case class name
  std::map<DeviceModel, KeyDialogRunner> keyDialogs;
  std::map<DeviceModel, R8XKeyDialogRunner> r8xKeyDialogs;
};

// Created on first use, so registrations made during static initialisation find it ready. It is
// never destroyed, so it also outlasts other static objects at exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry();
  return *registry;
}

}  // namespace

void RegisterSubPage(std::u16string_view className, SubPageCreator creator) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Lookups fold case the same way, so names differing only in ASCII case share one entry.
  std::u16string key = uikit::ToLowerAscii(className);
  if (creator) {
    r.creators[key] = std::move(creator);
  } else {
    r.creators.erase(key);
  }
}

uikit::CControlUI* CreateSubPage(std::u16string_view className, uikit::HWND owner) {
  SubPageCreator creator;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.creators.find(uikit::ToLowerAscii(className));
    // An unregistered name gives null, which the caller has to handle.
    if (it == r.creators.end()) return nullptr;
    creator = it->second;
  }
  return creator(owner);
}

void RegisterKeyDialog(DeviceModel model, KeyDialogRunner runner) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (runner) {
    r.keyDialogs[model] = std::move(runner);
  } else {
    r.keyDialogs.erase(model);
  }
}

bool RunKeyDialog(DeviceModel model, uikit::CPaintManagerUI& owner, int profile, const ProfileKeyRecord_T402& record,
                  KeyDialogDone done) {
  KeyDialogRunner runner;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.keyDialogs.find(model);
    // False here means that no dialog ran; done is then dropped without being called.
    if (it == r.keyDialogs.end()) return false;
    runner = it->second;
  }
  return runner(owner, profile, record, std::move(done));
}

// Uses its own map, so a model can have an entry here and in keyDialogs independently.
void RegisterR8XKeyDialog(DeviceModel model, R8XKeyDialogRunner runner) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (runner) {
    r.r8xKeyDialogs[model] = std::move(runner);
  } else {
    r.r8xKeyDialogs.erase(model);
  }
}

bool RunR8XKeyDialog(DeviceModel model, uikit::CPaintManagerUI& owner, int profile, int buttonIndex) {
  R8XKeyDialogRunner runner;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.r8xKeyDialogs.find(model);
    if (it == r.r8xKeyDialogs.end()) return false;
    runner = it->second;
  }
  return runner(owner, profile, buttonIndex);
}

}  // namespace pages
