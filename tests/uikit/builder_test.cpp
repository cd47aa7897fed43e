// Layouts: the builder with the program's own classes, defaults, fonts and language texts; bad
// input (missing, malformed, unknown classes); finding controls by name across nested layouts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "demo.h"

namespace uikit::testing {
namespace {

// Builds control trees from skin files, inline XML and files written to a temporary folder, then
// checks the tree and the text traced where building skips or stops. The DemoLayout tests share a
// window opened on the demo skin, while the other tests mostly call CDialogBuilder directly and
// own the returned root through a unique_ptr. A TraceCapture has to exist before the build whose
// messages it is to hold. Language texts live in one process-wide resource manager, so the fixture
// resets them before and after each test.
class DemoLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    CResourceManager::GetInstance()->ResetLanguage();
    window = new DemoWindow;
    // A fatal failure here skips the test body but not TearDown, which is why window is already
    // set by this point.
    ASSERT_NE(window->Open(), nullptr);
    host.Pump();
  }
  // Runs before the fixture's members are destroyed, so the window goes while the host and the
  // skin path still exist.
  void TearDown() override {
    window->DestroyWindow();
    delete window;
    CResourceManager::GetInstance()->ResetLanguage();
  }
  // Declared first so that the resource path is set before the host starts and restored after the
  // host is gone. The window opened in SetUp finds its layout file through this path.
  ScopedDemoSkin skin;
  HeadlessHost host;
  DemoWindow* window = nullptr;
};

TEST_F(DemoLayout, BuildsTheProgramsClassAndFindsControlsOfItsOwnLayout) {
  // The window's factory fills in page when the builder asks it for "DemoPage", so a null pointer
  // means the layout never reached the factory.
  ASSERT_NE(window->page, nullptr);
  EXPECT_TRUE(window->page->inited);
  CPaintManagerUI& pm = window->GetPaintManager();
  // The page's own layout is part of the window's tree.
  CControlUI* button = pm.FindControl(u"page_button");
  ASSERT_NE(button, nullptr);
  // Two containers lie between the button and the page, and the page is the real parent of what
  // its DoInit built, not a sibling of it.
  EXPECT_EQ(button->GetParent()->GetParent()->GetParent(), window->page);
  EXPECT_EQ(pm.FindSubControlByName(window->page, u"page_label")->GetText(), u"A page built from its own layout");
  // The window does have an "okbtn", as the click below needs it. The search from the page must
  // stay inside the page's subtree and so finds nothing.
  EXPECT_EQ(pm.FindSubControlByName(window->page, u"okbtn"), nullptr);
  // The page receives the window's notifications, the window's own controls' included.
  host.Click(pm.FindControl(u"okbtn"));
  // The page gets this click because its DoInit registered it as a notifier. It logs separately
  // from the window.
  EXPECT_NE(std::find(window->page->log.begin(), window->page->log.end(), "click:okbtn"), window->page->log.end());
  // An option of the page's layout shares a group with the window's options.
  host.Click(button);
  host.Click(pm.FindControl(u"page_opt"));
  EXPECT_FALSE(window->Find<COptionUI>(u"opt1")->IsSelected());
  EXPECT_TRUE(window->Find<COptionUI>(u"page_opt")->IsSelected());
}

TEST_F(DemoLayout, AppliesWindowAttributesFontsAndDefaultLists) {
  CPaintManagerUI& pm = window->GetPaintManager();
  EXPECT_EQ(pm.GetInitSize(), (UiSize{640, 480}));
  EXPECT_EQ(window->GetClientRect(), (UiRect{0, 0, 640, 480}));
  EXPECT_EQ(pm.GetCaptionRect(), (UiRect{0, 0, 0, 32}));
  const TFontInfo* bold = pm.GetFontInfo(1);
  EXPECT_EQ(bold->iSize, 15);
  EXPECT_TRUE(bold->bBold);
  EXPECT_EQ(pm.GetDefaultFontInfo().iSize, 13);
  // "Default" named after a kit class applies to every control of it; others are looked up by name.
  auto* ok = window->Find<CButtonUI>(u"okbtn");
  EXPECT_EQ(ok->GetNormalImage(), u"file='Image\\button.png' corner='3,3,3,3'");
  EXPECT_EQ(ok->GetFixedHeight(), 26);
  EXPECT_EQ(pm.GetDefaultAttributeList(u"macroname_folder_style"), u"visible=\"false\"");
  // An unknown list name gives an empty text, so callers need no separate existence check.
  EXPECT_EQ(pm.GetDefaultAttributeList(u"no_such_list"), u"");
  // Items of a combo come from the layout with their user data.
  auto* combo = window->Find<CComboUI>(u"combo");
  ASSERT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetItemAt(2)->GetUserData(), u"3");
  // Tree nodes nest; the expander takes the node's "folderattr".
  auto* tree = window->Find<CTreeViewUI>(u"tree");
  ASSERT_EQ(tree->GetCount(), 5);
  // Node indexes run through nested nodes as well: index 1 is a child of index 0, not the second
  // top-level node.
  EXPECT_EQ(tree->GetNodeAt(1)->GetParentNode(), tree->GetNodeAt(0));
  EXPECT_EQ(tree->GetNodeAt(1)->GetTreeLevel(), 1);
  EXPECT_EQ(tree->GetNodeAt(0)->GetFolderButton()->GetFixedWidth(), 16);
}

TEST_F(DemoLayout, LanguageTextsAreShownForTextIdsAndKeptAcrossFiles) {
  auto* title = window->Find(u"title");
  EXPECT_EQ(title->GetText(), u"*088");
  EXPECT_EQ(title->GetDisplayText(), u"*088");  // no language loaded: the id itself
  auto* texts = CResourceManager::GetInstance();
  ASSERT_TRUE(texts->LoadLanguage(u"Languages\\English.xml"));
  // The control was built before the language was loaded. Its text stays the id "*088" and is
  // translated when the display text is asked for, so no rebuild is needed.
  EXPECT_EQ(title->GetDisplayText(), u"Halberd kit demo");
  EXPECT_EQ(texts->GetText(u"*200"), u"upper-case element and attribute names");
  // A second file is laid over the first: "*088" is replaced, while "*200" keeps its earlier text.
  ASSERT_TRUE(texts->LoadLanguage(u"Languages\\German.xml"));
  EXPECT_EQ(texts->GetText(u"*088"), u"Halberd Demo");
  EXPECT_EQ(texts->GetText(u"*200"), u"upper-case element and attribute names");  // kept from the first file
  // A load that fails returns false and leaves the texts already loaded as they were.
  EXPECT_FALSE(texts->LoadLanguage(u"Languages\\Missing.xml"));
  EXPECT_EQ(texts->GetText(u"*088"), u"Halberd Demo");
}

// Notes each class name the builder could not resolve itself, spelled as in the layout. It makes a
// control for one of them and returns null for the rest, which the builder treats as unknown
// classes.
class RecordingCallback : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const CDuiString& className) override {
    asked.push_back(platform::ToUtf8(className));
    if (EqualsNoCase(className, u"MyPanel")) return new CVerticalLayoutUI;
    return nullptr;
  }
  std::vector<std::string> asked;
};

TEST(Builder, AsksTheCallbackOnlyForUnknownClassesWithoutRegardToCase) {
  HeadlessHost host;
  platform::TraceCapture trace;
  RecordingCallback callback;
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(
      builder.Create(uR"(<VerticalLayout>
      <BUTTON name="b" unknownattribute="7" width="20"/>
      <mypanel name="p"><Label name="inside"/></mypanel>
      <Gadget name="g"><Label name="lost"/></Gadget>
    </VerticalLayout>)",
                     &callback));
  ASSERT_NE(root, nullptr);
  // The exact list shows that "BUTTON" and "Label" were resolved without the callback, and that
  // the callback's names keep the case of the layout.
  EXPECT_EQ(callback.asked, (std::vector<std::string>{"mypanel", "Gadget"}));
  auto* layout = static_cast<CVerticalLayoutUI*>(root.get());
  ASSERT_EQ(layout->GetCount(), 2);  // the unknown element is skipped with its children
  EXPECT_EQ(layout->GetItemAt(0)->GetClass(), CDuiString(u"ButtonUI"));
  // The attribute the button does not know comes before the width, and the width is still applied.
  EXPECT_EQ(layout->GetItemAt(0)->GetFixedWidth(), 20);
  EXPECT_EQ(static_cast<CContainerUI*>(layout->GetItemAt(1))->GetItemAt(0)->GetName(), u"inside");
  EXPECT_TRUE(trace.Contains("<inline>:4: unknown class \"Gadget\""));
}

struct BadLayoutCase {
  const char* what;
  // Null selects the broken file, whose path is put together at run time and cannot stand in the
  // table.
  const char16_t* file;
  const char* traced;
};

TEST(Builder, BadLayoutsGiveNothingAndTraceTheFileAndLine) {
  ScopedDemoSkin skin;
  std::string tmp = HALBERD_TEST_TMP_DIR;
  std::filesystem::create_directories(tmp);
  { std::ofstream(tmp + "/broken.xml") << "<Window>\n  <VerticalLayout>\n    <Button name=\"x\">\n</Window>\n"; }
  const BadLayoutCase cases[] = {
      {"missing file", u"XML\\no_such_layout.xml", "no_such_layout.xml:0: cannot read the file"},
      {"malformed file", nullptr, "broken.xml:4:"},
      {"no control", uR"(<Window><Font id="1" size="12"/></Window>)", "<inline>: no control was built"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture for each case keeps one case's message from satisfying the next.
    platform::TraceCapture trace;
    CDialogBuilder builder;
    CDuiString file = c.file != nullptr ? CDuiString(c.file) : U(tmp + "/broken.xml");
    EXPECT_EQ(builder.Create(file), nullptr);
    EXPECT_TRUE(trace.Contains(c.traced)) << trace.Text();
  }
}

TEST(Builder, AWindowWithoutItsLayoutIsNotCreated) {
  HeadlessHost host;
  platform::TraceCapture trace;
  auto* w = new LayoutWindow(u"XML\\not_there.xml");
  EXPECT_EQ(w->Open(), nullptr);
  EXPECT_EQ(w->GetHWND(), nullptr);
  // Without a layout there is no window to run a modal loop for, so the call returns -1 at once
  // instead of waiting.
  EXPECT_EQ(w->ShowModal(), static_cast<UINT>(-1));
  EXPECT_TRUE(trace.Contains("has no layout"));
  delete w;
}

TEST(Builder, IncludeBuildsAnotherLayoutInPlace) {
  ScopedDemoSkin skin;
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(
      builder.Create(uR"(<HorizontalLayout><Include source="XML\demo_page.xml" count="2"/></HorizontalLayout>)"));
  ASSERT_NE(root, nullptr);
  auto* row = static_cast<CContainerUI*>(root.get());
  // Both copies become direct children of the row, with no wrapping container around them.
  ASSERT_EQ(row->GetCount(), 2);
  EXPECT_EQ(row->GetItemAt(1)->GetName(), u"page_root");
}

// Layouts that would exhaust the stack or the memory end at the builder's bounds, and the trace
// names the file and the line where they were met.
class BuilderLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::string(HALBERD_TEST_TMP_DIR) + "/limits";
    std::filesystem::create_directories(folder_);
  }
  // Returns the full path for use in an include's source. The temporary stream is closed at the
  // end of its statement, so the file is complete before a builder opens it; an existing file is
  // overwritten.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // Counts the control itself and everything below it: a HorizontalLayout with three buttons gives
  // 4. The recursion relies on the builder having bounded the depth.
  static int CountControls(CControlUI* control) {
    int n = 1;
    if (auto* container = dynamic_cast<CContainerUI*>(control)) {
      for (int i = 0; i < container->GetCount(); ++i) n += CountControls(container->GetItemAt(i));
    }
    return n;
  }
  // Follows first children only, in a loop, which is enough for the single chains built here. A
  // lone control or an empty container gives 1.
  static int Depth(CControlUI* control) {
    int depth = 1;
    while (auto* container = dynamic_cast<CContainerUI*>(control)) {
      if (container->GetCount() == 0) break;
      control = container->GetItemAt(0);
      ++depth;
    }
    return depth;
  }
  std::string folder_;
};

TEST_F(BuilderLimits, ALayoutThatIncludesItselfEndsAtTheIncludeDepth) {
  const std::string self = folder_ + "/self.xml";
  Write("self.xml", "<VerticalLayout>\n  <Include source=\"" + self + "\"/>\n</VerticalLayout>\n");
  platform::TraceCapture trace;
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(builder.Create(U(self)));
  ASSERT_NE(root, nullptr);
  // The outer file adds one layout and each permitted include one more, so a bound of 8 gives 9
  // levels. What was built before the bound is kept.
  EXPECT_EQ(Depth(root.get()), CDialogBuilder::kMaxIncludeDepth + 1);
  EXPECT_TRUE(trace.Contains("self.xml:2: includes nested more than 8 deep")) << trace.Text();
  EXPECT_NE(CDialogBuilder::LastError().find("self.xml:2:"), std::string::npos);
}

TEST_F(BuilderLimits, AnIncludeCountIsBounded) {
  const std::string item = Write("item.xml", "<Button/>");
  platform::TraceCapture trace;
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(builder.Create(
      U("<HorizontalLayout>\n\n<Include source=\"" + item + "\" count=\"2000000000\"/></HorizontalLayout>")));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(static_cast<CContainerUI*>(root.get())->GetCount(), CDialogBuilder::kMaxIncludeCount);
  EXPECT_TRUE(trace.Contains("<inline>:3: include count 2000000000 is more than 256")) << trace.Text();
}

TEST_F(BuilderLimits, IncludesThatMultiplyEndAtTheControlBudget) {
  const std::string leaf = Write("leaf.xml", "<HorizontalLayout><Button/><Button/><Button/></HorizontalLayout>");
  const std::string mid =
      Write("mid.xml", "<VerticalLayout><Include source=\"" + leaf + "\" count=\"200\"/></VerticalLayout>");
  platform::TraceCapture trace;
  CDialogBuilder builder;
  // Asks for 200 * 200 leaf copies of 4 controls each, about 160000. Each count is under 256 and
  // the includes are only two deep, so only the control budget can end it.
  std::unique_ptr<CControlUI> root(
      builder.Create(U("<VerticalLayout><Include source=\"" + mid + "\" count=\"200\"/></VerticalLayout>")));
  ASSERT_NE(root, nullptr);
  EXPECT_LE(CountControls(root.get()), CDialogBuilder::kMaxControls);
  // The lower limit shows that building went on until the budget was nearly used up and did not
  // drop the whole include.
  EXPECT_GT(CountControls(root.get()), CDialogBuilder::kMaxControls - 10);
  EXPECT_TRUE(trace.Contains("leaf.xml:1: more than 20000 controls in one layout")) << trace.Text();
}

TEST_F(BuilderLimits, DeepNestingEndsAtTheNestingBound) {
  std::string xml;
  for (int i = 0; i < 100000; ++i) xml += "<VerticalLayout>";
  for (int i = 0; i < 100000; ++i) xml += "</VerticalLayout>";
  platform::TraceCapture trace;
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(builder.Create(U(xml)));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Depth(root.get()), CDialogBuilder::kMaxNesting);
  EXPECT_TRUE(trace.Contains("<inline>:1: controls nested more than 64 deep")) << trace.Text();

  // Nesting counts across includes.
  const std::string deep = Write("deep.xml", xml.substr(0, 16 * 60) + xml.substr(xml.size() - 17 * 60));
  // An opening tag has 16 characters and a closing one 17, so the cuts above leave 60 balanced
  // levels in deep.xml. With the five layouts here that makes 65, one over the bound, though
  // neither part exceeds it alone.
  std::unique_ptr<CControlUI> outer(
      builder.Create(U("<VerticalLayout><VerticalLayout><VerticalLayout><VerticalLayout><VerticalLayout>"
                       "<Include source=\"" +
                       deep +
                       "\"/></VerticalLayout></VerticalLayout></VerticalLayout>"
                       "</VerticalLayout></VerticalLayout>")));
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(Depth(outer.get()), CDialogBuilder::kMaxNesting);
}

// Without a parent only one control can be handed back: a counted top-level include builds one.
TEST_F(BuilderLimits, ATopLevelIncludeWithACountBuildsOneCopy) {
  const std::string item = Write("one.xml", "<Button name=\"only\"/>");
  platform::TraceCapture trace;
  CDialogBuilder builder;
  // With a parent the same count would give three buttons. Here the first is returned as the root
  // and the trace says why the others are absent.
  std::unique_ptr<CControlUI> root(builder.Create(U("<Include source=\"" + item + "\" count=\"3\"/>")));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), u"only");
  EXPECT_TRUE(trace.Contains("<inline>:1: an include with a count needs a parent")) << trace.Text();
}

}  // namespace
}  // namespace uikit::testing
