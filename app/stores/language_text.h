#pragma once
// The current language's text of a text id ("*054"): the UI kit's language texts (the id itself
// when the language has none). Tests may install a lookup of their own.

#include <functional>
#include <string>
#include <string_view>

using LanguageTextLookup = std::function<std::u16string(std::u16string_view id)>;

// Installs a lookup for the whole program (an empty function restores the UI kit's).
void SetLanguageTextLookup(LanguageTextLookup lookup);

std::u16string LanguageText(std::u16string_view id);

// Compares two texts without regard to case (ASCII and Latin-1 letters).
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);
