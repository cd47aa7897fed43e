/*
 * Two callbacks sit behind one mutex: registering replaces one, and running copies it out under
 * the lock and calls the copy once the lock is released.
 */
#include "pages/k27/keyboard_dialogs.h"

#include <mutex>

namespace pages {

namespace {

struct Registry {
  std::mutex mutex;
  KeyboardKeyDialogRunner keyDialog;
  KeyboardMacroManagerOpener macroManager;
};

// Created on first use and never deleted, so it stays usable during static initialisation and
// program exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry();
  return *registry;
}

}  // namespace

void RegisterKeyboardKeyDialog(KeyboardKeyDialogRunner runner) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.keyDialog = std::move(runner);
}

bool RunKeyboardKeyDialog(uikit::HWND owner, const k27::KeyboardKeyRef& key) {
  // Calling a copy keeps the mutex free while the modal dialog runs; otherwise a registration made
  // from inside the dialog would deadlock.
  KeyboardKeyDialogRunner runner;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    runner = r.keyDialog;
  }
  return runner ? runner(owner, key) : false;
}

void RegisterKeyboardMacroManager(KeyboardMacroManagerOpener opener) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.macroManager = std::move(opener);
}

bool OpenKeyboardMacroManager(uikit::HWND owner) {
  KeyboardMacroManagerOpener opener;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    opener = r.macroManager;
  }
  if (!opener) return false;
  opener(owner);
  return true;
}

}  // namespace pages
