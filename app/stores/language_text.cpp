/*
 * Keeps one replaceable text lookup behind a mutex, with the UI kit's texts as the fallback,
 * beside a case-blind comparison.
 */
#include "app/stores/language_text.h"

#include <memory>
#include <mutex>

#include "uikit/paintmanager.h"

namespace {
std::mutex g_mutex;
std::shared_ptr<const LanguageTextLookup> g_lookup;

char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  // 0xD7 is the multiplication sign, which has no lower case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}
}  // namespace

void SetLanguageTextLookup(LanguageTextLookup lookup) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lookup = lookup ? std::make_shared<const LanguageTextLookup>(std::move(lookup)) : nullptr;
}

std::u16string LanguageText(std::u16string_view id) {
  // The pointer is copied under the lock but called after its release, so the lookup may itself
  // call LanguageText, and replacing it meanwhile does not destroy it.
  std::shared_ptr<const LanguageTextLookup> lookup;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    lookup = g_lookup;
  }
  if (!lookup) return uikit::CPaintManagerUI::GetLanguageText(std::u16string(id));
  return (*lookup)(id);
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}
