#include "layout_check.h"

#include <QFontMetrics>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "platform/trace.h"
#include "uikit/headless.h"
#include "uikit/qt/qtpainter.h"
#include "uikit/qt/render.h"
#include "uikit/resources.h"
#include "uikit/uikit.h"

namespace layoutcheck {

namespace fs = std::filesystem;
using uikit::CControlUI;
using uikit::UiRect;

namespace {

std::string U8(std::u16string_view text) { return platform::ToUtf8(text); }
std::u16string U16(std::string_view text) { return platform::FromUtf8(text); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

bool IsResourceElement(const pugi::xml_node& node) {
  const std::string name = node.name();
  return EqualsNoCase(name, "Font") || EqualsNoCase(name, "Default") || EqualsNoCase(name, "Image") ||
         EqualsNoCase(name, "Style");
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Serialize(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

std::string XmlAttribute(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '"') {
      out += "&quot;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Sizes(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// A control the program makes itself (a page, a panel): an empty container that remembers its class.
class Placeholder : public uikit::CContainerUI {
 public:
  explicit Placeholder(std::u16string className) : className_(std::move(className)) {}
  const std::u16string& ClassName() const { return className_; }

 private:
  std::u16string className_;
};

class CheckWindow : public uikit::WindowImplBase {
 public:
  explicit CheckWindow(std::u16string layout) : layout_(std::move(layout)) {}
  uikit::LPCTSTR GetWindowClassName() const override { return u"LayoutCheck"; }
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override { return new Placeholder(className); }

 protected:
  uikit::CDuiString GetSkinFolder() override { return u""; }
  uikit::CDuiString GetSkinFile() override { return layout_; }

 private:
  std::u16string layout_;
};

// Where a layout is shown: the size it gets and the window resources (fonts, defaults, window
// attributes) it is built with.
struct Site {
  bool ownWindow = false;  // a <Window size=...> layout: built as it stands
  int width = 0;
  int height = 0;
  std::string resources;    // Font and Default elements of the window it is built into
  std::string windowAttrs;  // that window's attributes other than size and caption
  std::string description;  // "window 412x416", "main_frame.xml#tab_switch 1099x700"
};

struct ParsedLayout {
  pugi::xml_document doc;
  pugi::xml_node root;     // the document element (<Window> or the root control)
  pugi::xml_node control;  // the root control
  bool window = false;     // root is <Window>
  std::string label;       // file name, or "<inline>"
};

bool Parse(const std::string& text, const std::string& label, ParsedLayout& out, std::string& error) {
  out.label = label;
  pugi::xml_parse_result result = out.doc.load_string(text.c_str());
  if (!result) {
    error = label + ": not well-formed XML: " + result.description();
    return false;
  }
  out.root = out.doc.document_element();
  out.window = EqualsNoCase(out.root.name(), "Window");
  if (out.window) {
    for (pugi::xml_node child : out.root.children()) {
      if (child.type() == pugi::node_element && !IsResourceElement(child)) {
        out.control = child;
        break;
      }
    }
  } else {
    out.control = out.root;
  }
  if (!out.control) {
    error = label + ": no control";
    return false;
  }
  return true;
}

std::string ResourcesOf(const pugi::xml_node& window) {
  std::string out;
  if (!EqualsNoCase(window.name(), "Window")) return out;
  for (pugi::xml_node child : window.children()) {
    if (child.type() == pugi::node_element && IsResourceElement(child)) out += Serialize(child);
  }
  return out;
}

std::string WindowAttrsOf(const pugi::xml_node& window) {
  std::string out;
  if (!EqualsNoCase(window.name(), "Window")) return out;
  for (pugi::xml_attribute a : window.attributes()) {
    const std::string name = a.name();
    if (EqualsNoCase(name, "size") || EqualsNoCase(name, "caption") || EqualsNoCase(name, "host") ||
        EqualsNoCase(name, "hostsize")) {
      continue;
    }
    out += " " + name + "=\"" + XmlAttribute(a.value()) + "\"";
  }
  return out;
}

bool ParseSize(const std::string& text, int& w, int& h) {
  return std::sscanf(text.c_str(), "%d,%d", &w, &h) == 2 && w > 0 && h > 0;
}

// Every control of a tree, parents first (a combo's items are not walked: they show in its drop-down).
void Walk(CControlUI* control, const std::function<void(CControlUI*)>& visit) {
  if (control == nullptr) return;
  visit(control);
  if (dynamic_cast<uikit::CComboUI*>(control) != nullptr) return;
  for (int i = 0; i < control->GetChildCount(); ++i) Walk(control->GetChildAt(i), visit);
}

bool Scrolls(const CControlUI* control) {
  if (dynamic_cast<const uikit::CListUI*>(control) != nullptr) return true;
  auto* container = dynamic_cast<const uikit::CContainerUI*>(control);
  return container != nullptr && container->IsVScrollEnabled();
}

bool IsPlainContainer(const CControlUI* control) {
  return control != nullptr && std::u16string_view(control->GetClass()) == u"ContainerUI";
}

std::string ClassOf(const CControlUI* control) {
  if (auto* p = dynamic_cast<const Placeholder*>(control)) return U8(p->ClassName());
  std::string name = U8(control->GetClass());
  if (name.size() > 2 && name.substr(name.size() - 2) == "UI") name.resize(name.size() - 2);
  return name;
}

// How a problem names a control: its class and name, or for an unnamed one its text (as the layout
// writes it, a text id) and the nearest named control around it.
std::string Describe(const CControlUI* control) {
  std::string out = ClassOf(control);
  if (!control->GetName().empty()) return out + " \"" + U8(control->GetName()) + "\"";
  if (!control->GetText().empty()) out += " with text \"" + U8(control->GetText()) + "\"";
  for (const CControlUI* up = control->GetParent(); up != nullptr; up = up->GetParent()) {
    if (!up->GetName().empty()) return out + " in \"" + U8(up->GetName()) + "\"";
  }
  return out;
}

// The painter of the check: draws nothing, and compares each control's text with its room.
class TextChecker : public uikit::Painter {
 public:
  explicit TextChecker(std::set<std::string>& problems) : problems_(problems) {}
  void FillRect(const UiRect&, uikit::DWORD) override {}
  void FillGradient(const UiRect&, uikit::DWORD, uikit::DWORD, bool) override {}
  void DrawBorder(const UiRect&, int, uikit::DWORD, int) override {}
  void DrawImage(const uikit::ImageData&, const UiRect&, const UiRect&, const UiRect&, uikit::BYTE, bool, bool,
                 bool) override {}
  void DrawText(const UiRect&, std::u16string_view, const uikit::TFontInfo&, uikit::DWORD, uikit::UINT) override {}
  int MeasureText(std::u16string_view text, const uikit::TFontInfo& font) override {
    return QFontMetrics(uikit::qt::QtPainter::FontOf(font)).horizontalAdvance(uikit::qt::ToQString(text));
  }
  void PushClip(const UiRect&) override {}
  void PopClip() override {}

  void OnControlText(const CControlUI& control, const UiRect& rect, std::u16string_view text,
                     const uikit::TFontInfo& font, uikit::UINT style, bool html) override {
    CheckText(control, rect, html ? uikit::StripHtmlTags(text) : std::u16string(text), font, style);
  }

  void CheckText(const CControlUI& control, const UiRect& rect, const std::u16string& text,
                 const uikit::TFontInfo& font, uikit::UINT style, const std::string& what = "text") {
    if (text.find_first_not_of(u' ') == std::u16string::npos) return;
    const QFontMetrics metrics(uikit::qt::QtPainter::FontOf(font));
    const QString q = uikit::qt::ToQString(text);
    const bool single = (style & uikit::DT_SINGLELINE) != 0 || (style & uikit::DT_WORDBREAK) == 0;
    int w = 0;
    int h = 0;
    if (single) {
      w = metrics.horizontalAdvance(q);
      h = metrics.height();
    } else {
      const QRect box = metrics.boundingRect(QRect(0, 0, std::max(1, rect.GetWidth()), 1 << 20), Qt::TextWordWrap, q);
      w = box.width();
      h = box.height();
    }
    if (w <= rect.GetWidth() && h <= rect.GetHeight()) return;
    problems_.insert(Describe(&control) + ": " + what + " \"" + U8(text) + "\" needs " + Sizes(w, h) + " px, has " +
                     Sizes(std::max(0, rect.GetWidth()), std::max(0, rect.GetHeight())) + (single ? "" : " (wrapped)") +
                     " (font \"" + U8(font.sFontName) + "\" " + std::to_string(font.iSize) +
                     (font.bBold ? " bold" : "") + ")");
  }

 private:
  std::set<std::string>& problems_;
};

// The look of an option or check box in each state.
void CheckOptionLooks(CControlUI* control, std::set<std::string>& problems) {
  auto* option = dynamic_cast<uikit::COptionUI*>(control);
  // The expander and box of a tree node are parts of the node, styled by the program ("folderattr").
  if (option == nullptr || dynamic_cast<uikit::CTreeNodeUI*>(control->GetParent()) != nullptr) return;
  const bool normal = !option->GetNormalImage().empty() || !option->GetBkImage().empty() ||
                      (option->GetBkColor() >> 24) != 0 ||
                      (option->GetBorderSize() > 0 && (option->GetBorderColor() >> 24) != 0);
  const bool selected = !option->GetSelectedImage().empty() || ((option->GetSelectedBkColor() >> 24) != 0 &&
                                                                option->GetSelectedBkColor() != option->GetBkColor());
  if (!normal) {
    problems.insert(Describe(control) +
                    ": no look for the unselected state (a normalimage, or a bkimage, bkcolor or border)");
  }
  if (!selected) {
    problems.insert(Describe(control) +
                    ": no look for the selected state (a selectedimage, or a selectedbkcolor of its own)");
  }
}

// The images a layout names: every attribute whose name ends in "image", also inside Default lists.
void CheckImages(const pugi::xml_node& root, const std::string& label, std::set<std::string>& problems) {
  auto check = [&](const std::string& element, const std::string& attribute, const std::string& value) {
    if (value.empty()) return;
    const uikit::TImageInfo& info = uikit::ParseImageDescription(U16(value));
    if (info.file.empty()) return;
    const bool gif = EndsWithNoCase(U8(info.file), ".gif");
    const bool loads = gif ? uikit::ImageCache::LoadGif(info.file) != nullptr
                           : uikit::ImageCache::Load(info.file, info.mask) != nullptr;
    if (!loads) {
      problems.insert(element + ": " + attribute + " \"" + U8(info.file) + "\" does not load");
    }
  };
  std::function<void(const pugi::xml_node&)> visit = [&](const pugi::xml_node& node) {
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      std::string element = child.name();
      if (child.attribute("name")) element += std::string(" \"") + child.attribute("name").value() + "\"";
      if (EqualsNoCase(child.name(), "Default")) {
        // name="value" pairs of the list.
        const std::string list = child.attribute("value").value();
        size_t at = 0;
        while (at < list.size()) {
          const size_t eq = list.find('=', at);
          if (eq == std::string::npos || eq + 1 >= list.size()) break;
          std::string name = list.substr(at, eq - at);
          name.erase(0, name.find_first_not_of(' '));
          const char quote = list[eq + 1];
          const size_t end = list.find(quote, eq + 2);
          if (end == std::string::npos) break;
          if (EndsWithNoCase(name, "image")) check(element, name, list.substr(eq + 2, end - eq - 2));
          at = end + 1;
        }
      } else {
        for (pugi::xml_attribute a : child.attributes()) {
          if (EndsWithNoCase(a.name(), "image")) check(element, a.name(), a.value());
        }
      }
      visit(child);
    }
  };
  pugi::xml_document holder;
  holder.append_copy(root);
  visit(holder);
  (void)label;
}

class Inspector {
 public:
  Inspector(CheckWindow& window, const Site& site, std::set<std::string>& problems)
      : window_(window), site_(site), problems_(problems) {}

  void Inspect() {
    uikit::CPaintManagerUI& pm = window_.GetPaintManager();
    pm.UpdateLayout();
    const uikit::UiSize client = pm.GetClientSize();
    const UiRect whole{0, 0, client.cx, client.cy};
    TextChecker texts(problems_);
    pm.Paint(texts, whole);
    CControlUI* root = pm.GetRoot();
    int right = 0;
    int bottom = 0;
    Walk(root, [&](CControlUI* c) {
      if (!c->IsVisible()) return;
      CheckGeometry(c, texts);
      right = std::max(right, c->GetPos().right);
      if (!Scrolled(c)) bottom = std::max(bottom, c->GetPos().bottom);
    });
    if (right > client.cx || bottom > client.cy) {
      problems_.insert((site_.ownWindow ? "the window " : "the place of the layout, ") + site_.description +
                       ", is smaller than its content, which reaches " + Sizes(right, bottom));
    }
  }

 private:
  // Below a scrolling container a control may lie beyond the view.
  static bool Scrolled(const CControlUI* c) {
    for (const CControlUI* up = c->GetParent(); up != nullptr; up = up->GetParent()) {
      if (Scrolls(up)) return true;
    }
    return false;
  }

  void CheckGeometry(CControlUI* c, TextChecker& texts) {
    const UiRect& r = c->GetPos();
    const int scale = c->GetManager() != nullptr ? c->GetManager()->GetScale() : 100;
    auto scaled = [scale](int v) { return v * scale / 100; };
    // Fixed sizes the layout did not give.
    const int fw = scaled(c->GetFixedWidth());
    const int fh = scaled(c->GetFixedHeight());
    if ((fw > 0 && r.GetWidth() < fw) || (fh > 0 && r.GetHeight() < fh)) {
      problems_.insert(Describe(c) + ": is " + Sizes(fw > 0 ? fw : r.GetWidth(), fh > 0 ? fh : r.GetHeight()) +
                       " px in the layout but gets " + Sizes(r.GetWidth(), r.GetHeight()));
    }
    if ((r.GetWidth() <= 0 || r.GetHeight() <= 0) && !c->GetText().empty() &&
        dynamic_cast<uikit::CContainerUI*>(c) == nullptr) {
      problems_.insert(Describe(c) + ": squeezed to " + Sizes(r.GetWidth(), r.GetHeight()) + ", its text \"" +
                       U8(c->GetDisplayText()) + "\" does not show");
    }
    // Inside its parent's area (floating controls: inside the parent's rectangle).
    CControlUI* parent = c->GetParent();
    if (parent != nullptr && !r.IsEmpty()) {
      UiRect area = parent->GetPos();
      if (!c->IsFloat()) {
        if (auto* container = dynamic_cast<uikit::CContainerUI*>(parent)) {
          const UiRect& inset = container->GetInset();
          area.Deflate(UiRect{scaled(inset.left), scaled(inset.top), scaled(inset.right), scaled(inset.bottom)});
        }
      }
      // A scrolling parent shows its children's whole height, one part at a time.
      const bool vertical = !Scrolls(parent) && (r.top < area.top || r.bottom > area.bottom);
      if (r.left < area.left || r.right > area.right || vertical) {
        problems_.insert(Describe(c) + ": lies outside " + Describe(parent) + " (at " + std::to_string(r.left) + "," +
                         std::to_string(r.top) + " size " + Sizes(r.GetWidth(), r.GetHeight()) + ", room " +
                         std::to_string(area.left) + "," + std::to_string(area.top) + " size " +
                         Sizes(area.GetWidth(), area.GetHeight()) + ")");
      }
    }
    // Siblings of a fixed layout that overlap.
    if (auto* container = dynamic_cast<uikit::CContainerUI*>(c);
        container != nullptr && dynamic_cast<uikit::CComboUI*>(c) == nullptr) {
      const bool fixed = IsPlainContainer(c);
      for (int i = 0; i < c->GetChildCount(); ++i) {
        CControlUI* a = c->GetChildAt(i);
        if (!a->IsVisible() || a->GetPos().IsEmpty()) continue;
        for (int j = i + 1; j < c->GetChildCount(); ++j) {
          CControlUI* b = c->GetChildAt(j);
          if (!b->IsVisible() || b->GetPos().IsEmpty()) continue;
          if (!fixed && !a->IsFloat() && !b->IsFloat()) continue;
          if (a->GetPos().Intersects(b->GetPos())) {
            problems_.insert(Describe(a) + " and " + Describe(b) + " overlap in " + Describe(c));
          }
        }
      }
    }
    // The text an option shows while selected, when it has one of its own.
    if (auto* option = dynamic_cast<uikit::COptionUI*>(c); option != nullptr && !option->GetSelectedText().empty()) {
      UiRect area = r;
      const UiRect& pad = option->GetTextPadding();
      area.Deflate(UiRect{scaled(pad.left), scaled(pad.top), scaled(pad.right), scaled(pad.bottom)});
      texts.CheckText(*option, area, option->ResolveText(option->GetSelectedText()),
                      option->ResolveFont(option->GetFont()), option->GetTextStyle(), "selected text");
    }
    // The items of a combo show in its text area when chosen.
    if (auto* combo = dynamic_cast<uikit::CComboUI*>(c)) {
      UiRect area = r;
      const UiRect& pad = combo->GetTextPadding();
      area.Deflate(UiRect{scaled(pad.left), scaled(pad.top), scaled(pad.right), scaled(pad.bottom)});
      const int fontIndex = combo->GetFont() >= 0 ? combo->GetFont() : combo->GetListInfo()->nFont;
      for (int i = 0; i < combo->GetCount(); ++i) {
        CControlUI* item = combo->GetItemAt(i);
        texts.CheckText(*combo, area, item->GetDisplayText(), combo->ResolveFont(fontIndex), combo->GetTextStyle(),
                        "item " + std::to_string(i));
      }
    }
  }

  CheckWindow& window_;
  const Site& site_;
  std::set<std::string>& problems_;
};

// Shows `control` in the built tree: selects it in the tab layouts above it, makes it and the
// controls above it visible.
void Reveal(CControlUI* control) {
  for (CControlUI* c = control; c != nullptr; c = c->GetParent()) {
    if (auto* tab = dynamic_cast<uikit::CTabLayoutUI*>(c->GetParent())) {
      tab->SelectItem(c);
    } else if (!c->IsOwnVisible()) {
      c->SetVisible(true);
    }
  }
}

}  // namespace

Checker::Checker(fs::path skinFolder) : skin_(std::move(skinFolder)) {}

std::vector<std::string> Checker::Languages() const {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(skin_ / "Languages")) {
    if (entry.path().extension() == ".xml") out.push_back(entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Checker::Layouts() const {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(skin_ / "XML")) {
    if (entry.path().extension() == ".xml") out.push_back(entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

struct Build {
  std::unique_ptr<uikit::HeadlessHost> host;
  std::unique_ptr<CheckWindow> window;
  ~Build() {
    if (window) window->DestroyWindow();
    window.reset();
    if (host) host->Pump();
  }
};

class SiteFinder {
 public:
  explicit SiteFinder(const fs::path& skin) : skin_(skin) {}

  // The site of a parsed layout; false with `error` when its host cannot be found.
  bool SiteOf(const ParsedLayout& layout, Site& site, std::string& error, int depth = 0) {
    if (depth > 6) {
      error = layout.label + ": hosts nested too deeply";
      return false;
    }
    int w = 0;
    int h = 0;
    if (layout.window && ParseSize(layout.root.attribute("size").value(), w, h)) {
      site.ownWindow = true;
      site.width = w;
      site.height = h;
      site.resources = ResourcesOf(layout.root);
      site.windowAttrs = WindowAttrsOf(layout.root);
      site.description = Sizes(w, h);
      return true;
    }
    if (ParseSize(layout.root.attribute("hostsize").value(), w, h)) {
      ParsedLayout top;
      if (!Load("main_frame.xml", top, error)) return false;
      site.width = w;
      site.height = h;
      site.resources = ResourcesOf(top.root);
      site.windowAttrs = WindowAttrsOf(top.root);
      site.description = "hostsize " + Sizes(w, h);
      return true;
    }
    std::string host = layout.root.attribute("host").value();
    if (host.empty()) host = "main_frame.xml#tab_switch";
    const size_t hash = host.find('#');
    if (hash == std::string::npos) {
      error = layout.label + ": host \"" + host + "\" is not of the form File.xml#control";
      return false;
    }
    ParsedLayout hostLayout;
    if (!Load(host.substr(0, hash), hostLayout, error)) return false;
    Site hostSite;
    if (!SiteOf(hostLayout, hostSite, error, depth + 1)) return false;
    Build build;
    if (!Make(hostLayout, hostSite, build, error)) return false;
    const std::u16string target = U16(host.substr(hash + 1));
    CControlUI* place = nullptr;
    Walk(build.window->GetPaintManager().GetRoot(), [&](CControlUI* c) {
      if (place != nullptr) return;
      auto* p = dynamic_cast<Placeholder*>(c);
      if (c->GetName() == target || (p != nullptr && uikit::EqualsNoCase(p->ClassName(), target))) place = c;
    });
    if (place == nullptr) {
      error = layout.label + ": host \"" + host + "\" names no control of " + hostLayout.label;
      return false;
    }
    Reveal(place);
    build.window->GetPaintManager().UpdateLayout();
    UiRect area = place->GetPos();
    if (auto* container = dynamic_cast<uikit::CContainerUI*>(place)) area.Deflate(container->GetInset());
    site.width = area.GetWidth();
    site.height = area.GetHeight();
    site.resources = hostSite.resources;
    site.windowAttrs = hostSite.windowAttrs;
    site.description = host + " " + Sizes(site.width, site.height);
    return true;
  }

  bool Load(const std::string& file, ParsedLayout& out, std::string& error) {
    if (!file.empty() && file[0] == '<') return Parse(file, "<inline>", out, error);
    const fs::path path = skin_ / "XML" / file;
    if (!fs::exists(path)) {
      error = file + ": no such layout in " + (skin_ / "XML").string();
      return false;
    }
    return Parse(ReadFile(path), file, out, error);
  }

  // Builds the layout in a window of its site (headless; the caller paints with Qt metrics).
  bool Make(const ParsedLayout& layout, const Site& site, Build& build, std::string& error) {
    std::string text;
    if (site.ownWindow) {
      text = Serialize(layout.root);
    } else {
      // The window the layout is built into: its resources, then the layout's own, then the layout.
      text = "<Window size=\"" + std::to_string(site.width) + "," + std::to_string(site.height) + "\"" +
             site.windowAttrs + ">" + site.resources + ResourcesOf(layout.root);
      text += Serialize(layout.control) + "</Window>";
    }
    build.host = std::make_unique<uikit::HeadlessHost>();
    build.window = std::make_unique<CheckWindow>(U16(text));
    if (build.window->Create(nullptr, u"layout check", uikit::WS_POPUP | uikit::WS_VISIBLE, 0, 0, 0, site.width,
                             site.height) == nullptr) {
      error = layout.label + ": the kit cannot build it";
      return false;
    }
    build.host->Pump();
    return true;
  }

 private:
  const fs::path& skin_;
};

}  // namespace

std::vector<std::string> Checker::Check(const std::string& file, const std::vector<std::string>& languages) {
  uikit::qt::EnsureGuiApplication();
  uikit::CPaintManagerUI::SetResourcePath(U16(skin_.string() + "/"));
  SiteFinder finder(skin_);
  ParsedLayout layout;
  std::string error;
  if (!finder.Load(file, layout, error)) return {error};
  const std::string label = layout.label;
  Site site;
  if (!finder.SiteOf(layout, site, error)) return {error};

  // Problems, each with the languages it shows in.
  std::map<std::string, std::vector<std::string>> found;
  std::set<std::string> once;  // problems that do not depend on the language
  CheckImages(layout.root, label, once);
  for (const std::string& language : languages) {
    if (!uikit::CResourceManager::GetInstance()->LoadLanguage(U16("Languages\\" + language))) {
      found[label + ": language file " + language + " does not load"].push_back(language);
      continue;
    }
    Build build;
    if (!finder.Make(layout, site, build, error)) return {error};
    uikit::CPaintManagerUI& pm = build.window->GetPaintManager();
    std::set<std::string> problems;
    Inspector inspector(*build.window, site, problems);

    std::vector<CControlUI*> all;
    Walk(pm.GetRoot(), [&](CControlUI* c) { all.push_back(c); });
    for (CControlUI* c : all) CheckOptionLooks(c, once);

    // The states to look at: as built, then each tab item, each with the hidden controls shown in turn.
    std::vector<std::pair<uikit::CTabLayoutUI*, int>> states{{nullptr, -1}};
    for (CControlUI* c : all) {
      if (auto* tab = dynamic_cast<uikit::CTabLayoutUI*>(c)) {
        for (int i = 0; i < tab->GetCount(); ++i) {
          if (i != tab->GetCurSel()) states.emplace_back(tab, i);
        }
      }
    }
    for (auto [tab, item] : states) {
      int before = -1;
      if (tab != nullptr) {
        before = tab->GetCurSel();
        tab->SelectItem(item);
      }
      inspector.Inspect();
      for (CControlUI* c : all) {
        if (c->IsOwnVisible() || dynamic_cast<uikit::CTabLayoutUI*>(c->GetParent()) != nullptr) continue;
        if (c->GetParent() != nullptr && !c->GetParent()->IsVisible()) continue;
        std::vector<CControlUI*> hidden;
        if (IsPlainContainer(c->GetParent())) {
          for (int i = 0; i < c->GetParent()->GetChildCount(); ++i) {
            CControlUI* sibling = c->GetParent()->GetChildAt(i);
            if (sibling != c && sibling->IsOwnVisible()) {
              sibling->SetVisible(false);
              hidden.push_back(sibling);
            }
          }
        }
        c->SetVisible(true);
        inspector.Inspect();
        c->SetVisible(false);
        for (CControlUI* sibling : hidden) sibling->SetVisible(true);
      }
      if (tab != nullptr) tab->SelectItem(before);
    }
    for (const std::string& p : problems) found[label + ": " + p].push_back(language);
  }

  std::vector<std::string> out;
  for (const std::string& p : once) out.push_back(label + ": " + p);
  for (const auto& [problem, where] : found) {
    std::string line = problem + " [";
    if (where.size() == languages.size() && languages.size() > 1) {
      line += "every language";
    } else {
      for (size_t i = 0; i < where.size(); ++i) line += (i > 0 ? ", " : "") + fs::path(where[i]).stem().string();
    }
    out.push_back(line + "]");
  }
  return out;
}

}  // namespace layoutcheck
