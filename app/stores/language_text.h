#pragma once
// The current language's text of a text id ("*054"). The language support installs the lookup;
// until then (and in tests without one) the id itself is the text.

#include <functional>
#include <string>
#include <string_view>

using LanguageTextLookup = std::function<std::u16string(std::u16string_view id)>;

// Installs the lookup for the whole program (an empty function restores the default).
void SetLanguageTextLookup(LanguageTextLookup lookup);

std::u16string LanguageText(std::u16string_view id);

// Compares two texts without regard to case (ASCII and Latin-1 letters).
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);
