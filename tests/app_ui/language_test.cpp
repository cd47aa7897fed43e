// Language support: loading language files into the kit's text table, and the main window's two
// ways of switching the language.

#include "app/ui/language.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "ui_test_support.h"

namespace uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes language files into the test skin's Languages folder, loads them and reads the results
// back by text id. The first tests call the loader and the holder directly. The later ones open
// the main window and switch language through its option buttons or its combo, then compare the
// text table with the title, modifier names, fonts and page notifications. Files and layouts have
// to be written before the step that reads them.
class LanguageTest : public UiTest {
 protected:
  // Puts the texts inside a Language root without checking or escaping them, so a test can pass a
  // malformed fragment. An existing file of that name is replaced whole.
  void WriteLanguage(const std::string& file, const std::string& texts) {
    std::ofstream out(skin_->Folder() / "Languages" / file, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language>\n" << texts << "</Language>\n";
  }
  std::string Text(const char16_t* id) { return Utf8(GetLanguageText(id)); }
};

TEST_F(LanguageTest, ALaterFileReplacesWhatItNamesAndKeepsWhatItLacks) {
  WriteLanguage("First.xml", "<Text id=\"*200\" value=\"first 200\"/><Text id=\"*201\" value=\"first 201\"/>");
  // Element and attribute names match in any case, so this *201 replaces the first one. The Other
  // element is skipped, which leaves *202 without a text.
  WriteLanguage("Second.xml", "<TEXT ID=\"*201\" VALUE=\"second 201\"/><Other id=\"*202\" value=\"x\"/>");
  ASSERT_TRUE(LoadLanguageFile(u"First.xml"));
  ASSERT_TRUE(LoadLanguageFile(u"Second.xml"));
  EXPECT_EQ(Text(u"*200"), "first 200");
  EXPECT_EQ(Text(u"*201"), "second 201");
  // Ids that no loaded file names read as themselves.
  EXPECT_EQ(Text(u"*202"), "*202");
  EXPECT_EQ(Text(u"*088"), "*088");
  // The data layer's lookups read the same table.
  EXPECT_EQ(Utf8(LanguageText(u"*201")), "second 201");
  EXPECT_EQ(Utf8(LanguageText(u"*777")), "*777");
}

TEST_F(LanguageTest, AFileThatCannotBeReadLeavesTheTableAsItWas) {
  WriteLanguage("First.xml", "<Text id=\"*200\" value=\"first 200\"/>");
  // The Text tag is never closed, so the closing Language tag lands inside it and the parse fails.
  // Its *200 differs from the first file's, so a partial load would show.
  WriteLanguage("Broken.xml", "<Text id=\"*200\" value=\"broken\"");
  ASSERT_TRUE(LoadLanguageFile(u"First.xml"));
  EXPECT_FALSE(LoadLanguageFile(u"Broken.xml"));
  EXPECT_FALSE(LoadLanguageFile(u"Missing.xml"));
  EXPECT_EQ(Text(u"*200"), "first 200");
}

TEST_F(LanguageTest, OnlyPlainFileNamesAreLoaded) {
  WriteLanguage("First.xml", "<Text id=\"*200\" value=\"first 200\"/>");
  // First.xml exists, and the first name would lead back to it from the Languages folder, so the
  // refusal comes from the form of the name.
  for (const char16_t* name : {u"../Languages/First.xml", u"..\\Languages\\First.xml", u"sub/First.xml", u"", u".."}) {
    EXPECT_FALSE(LoadLanguageFile(name)) << Utf8(name);
  }
  EXPECT_EQ(Text(u"*200"), "*200");
}

TEST_F(LanguageTest, TheHolderIsMadeByTheFirstSuccessfulLoadOnly) {
  WriteLanguage("First.xml", "<Text id=\"*200\" value=\"first\"/>");
  WriteLanguage("Second.xml", "<Text id=\"*200\" value=\"second\"/>");
  // A failed load must not leave a holder behind, or the next call would return it without loading
  // First.xml.
  EXPECT_EQ(GetLanguageManager(u"Missing.xml"), nullptr);
  LanguageManager* holder = GetLanguageManager(u"First.xml");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(Text(u"*200"), "first");
  // Later calls hand back the holder and load nothing.
  EXPECT_EQ(GetLanguageManager(u"Second.xml"), holder);
  EXPECT_EQ(Text(u"*200"), "first");
}

TEST_F(LanguageTest, OptionSwitchSetsTitleModifierNamesFontsAndTellsThePages) {
  // The German file gets a title of its own, so the switch can be seen in the title.
  std::string german;
  {
    std::ifstream in(skin_->Folder() / "Languages" / "Germany.xml", std::ios::binary);
    german.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string title = "<Text id=\"*088\" value=\"Halberd\"/>";
  // The replace below needs a valid position, so the test stops here if the skin's German title
  // differs.
  ASSERT_NE(german.find(title), std::string::npos);
  german.replace(german.find(title), title.size(), "<Text id=\"*088\" value=\"Halberd DE\"/>");
  {
    // The block closes the stream, so the whole text is on disk before the switch reads it.
    std::ofstream out(skin_->Folder() / "Languages" / "Germany.xml", std::ios::binary | std::ios::trunc);
    out << german;
  }
  UsePages({DeviceModel::T402});
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  // Drops what start-up logged, so the notifications checked below come from the switch alone.
  log_.Clear();

  uikit::CPaintManagerUI& pm = frame_->GetPaintManager();
  host_->Click(pm.FindControl(u"language_6"));
  EXPECT_EQ(Utf8(frame_->GetWindowText()), "Halberd DE");
  EXPECT_EQ(Utf8(CurrentLanguageName.Copy()), "German");
  EXPECT_EQ(Utf8(ModifierKeyNames.Copy()[kModifierCtrl]), "Strg");
  EXPECT_THAT(log_.Starting("notify"), ElementsAre("notify T402 Change_Language_Profile"));

  // Chinese: every font but the options' takes the option font's face, keeping its own size.
  host_->Click(pm.FindControl(u"language_11"));
  EXPECT_EQ(Utf8(CurrentLanguageName.Copy()), "简体中文");
  EXPECT_EQ(Utf8(pm.GetDefaultFontInfo().sFontName), "Noto Sans CJK SC");
  EXPECT_EQ(pm.GetDefaultFontInfo().iSize, 13);
  EXPECT_EQ(Utf8(pm.GetFontInfo(1)->sFontName), "Noto Sans CJK SC");
  EXPECT_EQ(pm.GetFontInfo(1)->iSize, 15);
  EXPECT_TRUE(pm.GetFontInfo(1)->bBold);
  // Fonts 20 and 23 belong to the options and keep their own faces, although the default font and
  // font 1 have just changed.
  EXPECT_EQ(Utf8(pm.GetFontInfo(20)->sFontName), "DejaVu Sans");
  EXPECT_EQ(Utf8(pm.GetFontInfo(23)->sFontName), "Noto Sans Thai");
}

TEST_F(LanguageTest, ComboSwitchLoadsTheTextsButKeepsTitleAndModifierNamesAndTellsNobody) {
  // Both texts differ from the English ones, so a title or modifier name that followed the combo
  // would be noticed.
  WriteLanguage("Germany.xml", "<Text id=\"*088\" value=\"Halberd DE\"/><Text id=\"*015\" value=\"Strg\"/>");
  UsePages({DeviceModel::T402});
  OpenMainFrame();
  jobs_.RunNext();
  host_->Pump();
  log_.Clear();

  auto* combo = dynamic_cast<uikit::CComboUI*>(frame_->GetPaintManager().FindControl(u"language_combo"));
  ASSERT_NE(combo, nullptr);
  // Index 5 selects German, which the option buttons call language_6.
  combo->SelectItem(5, true);
  host_->Pump();
  EXPECT_EQ(Text(u"*015"), "Strg");
  EXPECT_EQ(Utf8(CurrentLanguageName.Copy()), "German");
  EXPECT_EQ(Utf8(frame_->GetWindowText()), "Halberd");
  EXPECT_EQ(Utf8(ModifierKeyNames.Copy()[kModifierCtrl]), "Ctrl");
  EXPECT_THAT(log_.Starting("notify"), IsEmpty());
}

TEST_F(LanguageTest, WithoutLanguageOptionsNoLanguageIsLoaded) {
  std::string layout = skin_->ReadLayout("main_frame.xml");
  const size_t begin = layout.find("<VerticalLayout name=\"language_option\"");
  // The cut ends at the first closing tag after the panel's start, so the panel must hold no
  // nested VerticalLayout.
  const size_t end = layout.find("</VerticalLayout>", begin) + std::string("</VerticalLayout>").size();
  // The panel keeps its name but has no options left, so start-up has no first language to load.
  layout.replace(begin, end - begin, "<VerticalLayout name=\"language_option\" height=\"10\" />");
  skin_->WriteLayout("main_frame.xml", layout);
  OpenMainFrame();
  EXPECT_EQ(Text(u"*088"), "*088");
  EXPECT_TRUE(Utf8(CurrentLanguageName.Copy()).empty());
  EXPECT_TRUE(Utf8(ModifierKeyNames.Copy()[kModifierCtrl]).empty());
}

}  // namespace
}  // namespace uitest
