#pragma once
// Language support. Every text the user reads comes from a language file of the skin
// ("Languages\English.xml") and is looked up by its text id ("*088") in the UI kit's text table.
// Loading a file sets or replaces the texts it names; texts it does not name keep the text of an
// earlier file; an id that no loaded file names reads as the id itself.

#include <string>
#include <string_view>

// The languages the skin offers, in the order of the layout's language options.
struct LanguageEntry {
  int languageId;               // the desktop language id of the language (not used to choose)
  std::u16string_view file;     // "English.xml": the file name below "Languages\"
  std::u16string_view display;  // "English": the name its option shows
};
inline constexpr LanguageEntry kLanguages[] = {
    {0x0C0C, u"CA-French.xml", u"CA-French"},
    {0x0406, u"Denmark.xml", u"Denmark"},
    {0x1009, u"English.xml", u"English"},
    {0x040C, u"EU-French.xml", u"French"},
    {0x081D, u"Finland.xml", u"Swedish (Finland)"},
    {0x0407, u"Germany.xml", u"German"},
    {0x0814, u"Norway.xml", u"Norwegian"},
    {0x0415, u"Poland.xml", u"Polish"},
    {0x0416, u"Portuguese.xml", u"Portuguese"},
    {0x0419, u"Russian.xml", u"Russian"},
    {0x0804, u"SC.xml", u"简体中文"},
    {0x040A, u"Spanish.xml", u"Spanish"},
    {0x041D, u"Sweden.xml", u"Swedish"},
    {0x0404, u"TC.xml", u"繁體中文"},
    {0x041E, u"Thailand.xml", u"Thai"},
};

// Loads "Languages\" + `file` into the kit's text table; false (table unchanged) when the file
// cannot be read or parsed, or when `file` is not one plain file name.
bool LoadLanguageFile(std::u16string_view file);

// The one language holder. The texts live in the kit's table; the holder only marks that a
// language has been loaded.
class LanguageManager {
 public:
  LanguageManager(const LanguageManager&) = delete;
  LanguageManager& operator=(const LanguageManager&) = delete;

 private:
  friend LanguageManager* GetLanguageManager(std::u16string_view file);
  friend void ResetLanguageManagerForTest();
  LanguageManager() = default;
};

// The language holder: the first call creates it and loads `file`; when that load fails, no
// holder is kept (null is returned) and the next call tries again. Later calls load nothing.
LanguageManager* GetLanguageManager(std::u16string_view file);

// The text of `id` in the current language, or `id` itself.
std::u16string GetLanguageText(std::u16string_view id);

// Drops the holder and every loaded text (tests).
void ResetLanguageManagerForTest();
