// Checks the fifteen language files of the skin: each one must load, define every text the program
// looks up, and keep apart the texts that the program tells apart by their wording.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = HALBERD_TEST_SOURCE_DIR;
const fs::path kLanguageDir = kSourceDir / "skin" / "Languages";

struct LanguageEntry {
  const char* file;
  const char* displayName;
};

// The languages the main window offers, by file name and the name its option shows.
const LanguageEntry kLanguages[] = {
    {"CA-French.xml", "CA-French"},
    {"Denmark.xml", "Denmark"},
    {"English.xml", "English"},
    {"EU-French.xml", "French"},
    {"Finland.xml", "Swedish (Finland)"},
    {"Germany.xml", "German"},
    {"Norway.xml", "Norwegian"},
    {"Poland.xml", "Polish"},
    {"Portuguese.xml", "Portuguese"},
    {"Russian.xml", "Russian"},
    {"SC.xml", "简体中文"},
    {"Spanish.xml", "Spanish"},
    {"Sweden.xml", "Swedish"},
    {"TC.xml", "繁體中文"},
    {"Thailand.xml", "Thai"},
};

// Every text the program's own code looks up: window title, modifier and mouse button names,
// message box texts, record button, and the names of the button assignment functions.
const char* const kProgramIds[] = {
    "*015", "*016", "*017", "*019", "*020", "*021", "*022", "*023", "*024", "*025", "*027", "*028", "*029", "*030",
    "*031", "*032", "*033", "*034", "*035", "*036", "*042", "*043", "*054", "*055", "*056", "*078", "*079", "*080",
    "*081", "*083", "*088", "*089", "*090", "*091", "*092", "*093", "*094", "*095", "*096", "*097", "*098", "*099",
    "*100", "*101", "*102", "*103", "*104", "*105", "*106", "*115", "*116", "*119", "*120", "*121", "*122", "*123",
    "*124", "*125", "*126", "*127", "*128", "*129", "*130", "*131", "*183", "*195", "*196", "*200",
};

void PrintTo(const LanguageEntry& entry, std::ostream* out) { *out << entry.file; }

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when bytes is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// One language file as the program's loader sees it: every element named "Text" (any case) with
// the attributes "id" and "value" (any case), wherever it stands. Whatever a translator could get
// wrong is collected in problems rather than silently dropped.
struct LoadedFile {
  bool parsed = false;
  std::string parseError;
  std::map<std::string, std::string> texts;
  std::vector<std::string> problems;
};

LoadedFile Load(const fs::path& path) {
  LoadedFile file;
  pugi::xml_document doc;
  const pugi::xml_parse_result result = doc.load_file(path.c_str());
  file.parsed = static_cast<bool>(result);
  if (!file.parsed) {
    file.parseError = std::string(result.description()) + " at byte " + std::to_string(result.offset);
    return file;
  }
  const std::regex idPattern(R"(\*[0-9]{3})");
  for (const pugi::xpath_node& found : doc.select_nodes("//*")) {
    const pugi::xml_node node = found.node();
    if (!EqualsNoCase(node.name(), "Text")) continue;
    const char* id = nullptr;
    const char* value = nullptr;
    for (const pugi::xml_attribute attr : node.attributes()) {
      if (EqualsNoCase(attr.name(), "id")) id = attr.value();
      if (EqualsNoCase(attr.name(), "value")) value = attr.value();
    }
    const std::string where = "element at byte " + std::to_string(node.offset_debug());
    if (id == nullptr || value == nullptr) {
      file.problems.push_back(where + " lacks id or value");
      continue;
    }
    const std::string idText = id;
    const std::string valueText = value;
    if (!std::regex_match(idText, idPattern)) file.problems.push_back(where + ": malformed id \"" + idText + "\"");
    if (valueText.empty()) file.problems.push_back(idText + ": empty value");
    if (!valueText.empty() && (std::isspace(static_cast<unsigned char>(valueText.front())) ||
                               std::isspace(static_cast<unsigned char>(valueText.back())))) {
      file.problems.push_back(idText + ": value starts or ends with white space");
    }
    if (std::any_of(valueText.begin(), valueText.end(), [](unsigned char c) { return c < 0x20; })) {
      file.problems.push_back(idText + ": value holds a control character");
    }
    if (!file.texts.emplace(idText, valueText).second) file.problems.push_back(idText + ": defined twice");
  }
  return file;
}

std::string Join(const std::vector<std::string>& items) {
  std::ostringstream out;
  for (const std::string& item : items) out << "\n  " << item;
  return out.str();
}

const LoadedFile& English() {
  static const LoadedFile english = Load(kLanguageDir / "English.xml");
  return english;
}

class LanguageFileTest : public ::testing::TestWithParam<LanguageEntry> {
 protected:
  fs::path Path() const { return kLanguageDir / GetParam().file; }
};

TEST_P(LanguageFileTest, LoadsAsUtf8XmlWithWellFormedTexts) {
  ASSERT_TRUE(fs::is_regular_file(Path())) << Path();
  const std::string bytes = ReadBytes(Path());
  EXPECT_TRUE(IsValidUtf8(bytes)) << "not UTF-8";
  std::smatch declared;
  if (std::regex_search(bytes, declared, std::regex(R"re(^<\?xml[^>]*encoding="([^"]*)")re"))) {
    EXPECT_TRUE(EqualsNoCase(declared[1].str(), "UTF-8")) << "declares " << declared[1].str();
  }

  const LoadedFile file = Load(Path());
  ASSERT_TRUE(file.parsed) << file.parseError;
  EXPECT_FALSE(file.texts.empty()) << "no Text elements";
  EXPECT_TRUE(file.problems.empty()) << Join(file.problems);
}

TEST_P(LanguageFileTest, DefinesExactlyTheIdsOfEnglish) {
  const LoadedFile file = Load(Path());
  ASSERT_TRUE(file.parsed) << file.parseError;
  ASSERT_TRUE(English().parsed) << English().parseError;
  std::vector<std::string> missing;
  std::vector<std::string> extra;
  for (const auto& [id, text] : English().texts) {
    if (!file.texts.count(id)) missing.push_back(id);
  }
  for (const auto& [id, text] : file.texts) {
    if (!English().texts.count(id)) extra.push_back(id);
  }
  EXPECT_TRUE(missing.empty()) << "missing:" << Join(missing);
  EXPECT_TRUE(extra.empty()) << "not in English.xml:" << Join(extra);
}

// The program compares or counts these texts by their wording, so two equal texts in one group
// would mix things up: a fire-key item resolves to a fire key by comparing its text with "*122"
// and "*123" (ignoring case); the macro recorder counts presses and releases per button name; the
// macro rows show a modifier by its name alone.
TEST_P(LanguageFileTest, TextsTheProgramTellsApartDiffer) {
  const LoadedFile file = Load(Path());
  ASSERT_TRUE(file.parsed) << file.parseError;
  const std::vector<std::vector<std::string>> groups = {
      {"*122", "*123", "*124"},
      {"*054", "*055", "*056", "*078", "*079"},
      {"*015", "*016", "*017", "*195", "*196"},
  };
  for (const auto& group : groups) {
    for (size_t i = 0; i < group.size(); ++i) {
      for (size_t j = i + 1; j < group.size(); ++j) {
        const auto a = file.texts.find(group[i]);
        const auto b = file.texts.find(group[j]);
        if (a == file.texts.end() || b == file.texts.end()) continue;  // reported by the id tests
        EXPECT_FALSE(EqualsNoCase(a->second, b->second))
            << group[i] << " and " << group[j] << " both read \"" << a->second << "\"";
      }
    }
  }
}

// The French keyboard layout is switched on while the chosen language option shows the text of
// "*200"; a translated word there would switch it off for good (or on for another language).
TEST_P(LanguageFileTest, LayoutWordIsTheFrenchOptionName) {
  const LoadedFile file = Load(Path());
  ASSERT_TRUE(file.parsed) << file.parseError;
  const auto word = file.texts.find("*200");
  ASSERT_NE(word, file.texts.end());
  for (const LanguageEntry& language : kLanguages) {
    const bool french = std::string(language.file) == "EU-French.xml";
    EXPECT_EQ(EqualsNoCase(word->second, language.displayName), french)
        << "\"" << word->second << "\" against the option \"" << language.displayName << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageFileTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageEntry>& info) {
                           std::string name = fs::path(info.param.file).stem().string();
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// "Finland.xml" is the file of Swedish as written in Finland, not of Finnish: a text added in
// Finnish there would show Finnish among Swedish texts. Words that are common in Finnish
// sentences and never stand alone in Swedish ones give such a text away.
TEST(FinlandLanguageFile, HoldsSwedishTexts) {
  const LoadedFile file = Load(kLanguageDir / "Finland.xml");
  ASSERT_TRUE(file.parsed) << file.parseError;
  const std::regex finnish(
      R"((^|[^[:alpha:]])(ei|ja|tai|joten|voitu|Valitse|Tämä|tiedosto[[:alpha:]]*)($|[^[:alpha:]]))");
  std::vector<std::string> inFinnish;
  for (const auto& [id, value] : file.texts) {
    if (std::regex_search(value, finnish)) inFinnish.push_back(id + ": " + value);
  }
  EXPECT_TRUE(inFinnish.empty()) << "texts in Finnish:" << Join(inFinnish);
}

TEST(EnglishLanguageFile, DefinesEveryTextTheProgramLooksUp) {
  ASSERT_TRUE(English().parsed) << English().parseError;
  std::vector<std::string> missing;
  for (const char* id : kProgramIds) {
    if (!English().texts.count(id)) missing.push_back(id);
  }
  EXPECT_TRUE(missing.empty()) << "missing:" << Join(missing);
}

// Every quoted identifier in the program's sources must have a text; tests are left out, since
// they may look up undefined identifiers on purpose.
TEST(SourceTexts, EveryIdTheSourcesUseIsDefined) {
  ASSERT_TRUE(English().parsed) << English().parseError;
  const std::regex quotedId(R"re("(\*[0-9]{3})")re");
  const std::set<std::string> skipped = {"build", "tests", "skin"};
  std::map<std::string, std::string> used;  // id -> first file that uses it
  for (auto it = fs::recursive_directory_iterator(kSourceDir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      if (it.depth() == 0 && skipped.count(name)) it.disable_recursion_pending();
      if (!name.empty() && name[0] == '.') it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext != ".cpp" && ext != ".cc" && ext != ".h" && ext != ".hpp") continue;
    const std::string text = ReadBytes(it->path());
    for (auto m = std::sregex_iterator(text.begin(), text.end(), quotedId); m != std::sregex_iterator(); ++m) {
      used.emplace((*m)[1].str(), fs::relative(it->path(), kSourceDir).string());
    }
  }
  if (used.empty()) GTEST_SKIP() << "no source looks up a text yet";
  std::vector<std::string> undefined;
  for (const auto& [id, file] : used) {
    if (!English().texts.count(id)) undefined.push_back(id + " (" + file + ")");
  }
  EXPECT_TRUE(undefined.empty()) << "used but not defined in English.xml:" << Join(undefined);
}

}  // namespace
