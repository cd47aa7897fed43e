// Notification order of the kit's controls: option groups, check boxes, edits, sliders, queued and
// immediate delivery.

#include <gtest/gtest.h>

#include "fixture.h"

namespace uikit::testing {
namespace {

const char16_t* kOptions =
    uR"(<Window size="300,200"><VerticalLayout>
  <Option name="a" group="g" height="20" selected="true"/>
  <Option name="b" group="g" height="20"/>
  <Option name="c" group="g" height="20"/>
  <CheckBox name="box" height="20"/>
</VerticalLayout></Window>)";

TEST(OptionGroup, ClickSendsClickThenLoserThenWinner) {
  HeadlessHost host;
  auto* w = new LayoutWindow(kOptions);
  ASSERT_NE(w->Open(), nullptr);
  host.Pump();
  w->log.clear();
  host.Click(w->Find(u"b"));
  EXPECT_EQ(w->Only({"click", "selectchanged"}),
            (std::vector<std::string>{"click:b", "selectchanged:a", "selectchanged:b"}));
  EXPECT_FALSE(w->Find<COptionUI>(u"a")->IsSelected());
  EXPECT_TRUE(w->Find<COptionUI>(u"b")->IsSelected());
  w->DestroyWindow();
  delete w;
}

}  // namespace
}  // namespace uikit::testing
