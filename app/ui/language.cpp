/*
 * Loads and looks up texts through the UI kit's resource manager, with g_manager marking that a
 * first load succeeded.
 */
#include "app/ui/language.h"

#include <memory>

#include "app/stores/program_paths.h"
#include "uikit/resources.h"

namespace {
std::unique_ptr<LanguageManager> g_manager;
}  // namespace

bool LoadLanguageFile(std::u16string_view file) {
  // The name comes from a layout's user data: one plain file name, never a path.
  if (!IsSafeFileName(file)) return false;
  return uikit::CResourceManager::GetInstance()->LoadLanguage(u"Languages\\" + std::u16string(file));
}

LanguageManager* GetLanguageManager(std::u16string_view file) {
  if (!g_manager) {
    g_manager.reset(new LanguageManager());
    if (!LoadLanguageFile(file)) g_manager.reset();
  }
  return g_manager.get();
}

std::u16string GetLanguageText(std::u16string_view id) {
  return uikit::CResourceManager::GetInstance()->GetText(std::u16string(id));
}

void ResetLanguageManagerForTest() {
  g_manager.reset();
  uikit::CResourceManager::GetInstance()->ResetLanguage();
}
