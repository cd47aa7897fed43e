#include "layout_check.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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

// A colour of the screen, 0xRRGGBB with no alpha.
using Rgb = uint32_t;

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
  Rgb base = 0xFFFFFF;      // the colour the host shows under the middle of the place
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

// ---- Contrast ----

std::string Hex(Rgb rgb) {
  char out[8];
  std::snprintf(out, sizeof out, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return out;
}

// `color` (0xAARRGGBB) with its alpha laid over `under`.
Rgb Over(uint32_t color, Rgb under) {
  const uint32_t a = color >> 24;
  Rgb out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t top = (color >> shift) & 0xFF;
    const uint32_t low = (under >> shift) & 0xFF;
    out |= ((top * a + low * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// Relative luminance of an sRGB colour, as the usual rule for screen text defines it.
double Luminance(Rgb rgb) {
  auto channel = [](uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of the opaque pixels of `source` have (each channel rounded to 16 steps, then
// the average of the pixels of that group). No colour when most of the part is transparent: what
// lies below shows through.
std::optional<Rgb> DominantColor(const uikit::ImageData& image, const UiRect& source) {
  const int left = std::clamp(source.left, 0, image.width);
  const int right = std::clamp(source.right > source.left ? source.right : image.width, 0, image.width);
  const int top = std::clamp(source.top, 0, image.height);
  const int bottom = std::clamp(source.bottom > source.top ? source.bottom : image.height, 0, image.height);
  struct Bin {
    uint64_t count = 0, r = 0, g = 0, b = 0;
  };
  std::map<uint32_t, Bin> bins;
  uint64_t opaque = 0;
  uint64_t all = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
      ++all;
      if ((p >> 24) < 128) continue;
      ++opaque;
      Bin& bin = bins[(p >> 4) & 0x0F0F0F];
      ++bin.count;
      bin.r += (p >> 16) & 0xFF;
      bin.g += (p >> 8) & 0xFF;
      bin.b += p & 0xFF;
    }
  }
  if (all == 0 || opaque * 2 < all) return std::nullopt;
  const Bin* best = nullptr;
  for (const auto& [key, bin] : bins) {
    if (best == nullptr || bin.count > best->count) best = &bin;
  }
  return static_cast<Rgb>(((best->r / best->count) << 16) | ((best->g / best->count) << 8) | (best->b / best->count));
}

// The painter of the contrast rule: keeps what each fill and image leaves on the screen, in paint
// order, and compares each text's colour with the colour under the middle of its rectangle (what the
// control itself drew, else what its ancestors drew, else the white the window starts with).
class ContrastChecker : public uikit::Painter {
 public:
  // `only`: check the texts of this control alone (the others are checked by an earlier paint).
  // `base`: the colour under the whole window (what the host draws under a page).
  // `state`: how the texts' state is named; empty: as the control's state shows (StateOf).
  ContrastChecker(std::set<std::string>& problems, const CControlUI* only, Rgb base, std::string state = {})
      : problems_(problems), only_(only), base_(base), state_(std::move(state)) {}

  void FillRect(const UiRect& rect, uikit::DWORD color) override { Lay(rect, color); }
  void FillGradient(const UiRect& rect, uikit::DWORD from, uikit::DWORD to, bool) override {
    // The middle of the gradient: the colour under a text centred in it.
    uint32_t mid = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
      mid |= ((((from >> shift) & 0xFF) + ((to >> shift) & 0xFF)) / 2) << shift;
    }
    Lay(rect, mid);
  }
  void DrawBorder(const UiRect&, int, uikit::DWORD, int) override {}
  void DrawImage(const uikit::ImageData& image, const UiRect& dest, const UiRect& source, const UiRect&,
                 uikit::BYTE alpha, bool hole, bool, bool) override {
    if (hole || alpha == 0) return;
    if (const auto color = DominantColor(image, source)) Lay(dest, (uint32_t{alpha} << 24) | *color);
  }
  void DrawText(const UiRect& rect, std::u16string_view text, const uikit::TFontInfo& font, uikit::DWORD color,
                uikit::UINT) override {
    if (control_ == nullptr || (only_ != nullptr && control_ != only_)) return;
    if (text.find_first_not_of(u' ') == std::u16string_view::npos || rect.IsEmpty()) return;
    const Rgb under = Under((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    const Rgb ink = Over(color, under);
    const bool large = font.bBold && font.iSize >= 18;
    const double needed = large ? 3.0 : 4.5;
    const double ratio = ContrastRatio(ink, under);
    if (ratio + 1e-9 >= needed) return;
    char figures[64];
    std::snprintf(figures, sizeof figures, "contrast %.2f:1, needs %.1f:1", ratio, needed);
    problems_.insert(Describe(control_) + ": " + (state_.empty() ? StateOf(*control_) : state_) + " text " + Hex(ink) +
                     " on " + Hex(under) + ", " + figures);
  }
  int MeasureText(std::u16string_view text, const uikit::TFontInfo& font) override {
    return QFontMetrics(uikit::qt::QtPainter::FontOf(font)).horizontalAdvance(uikit::qt::ToQString(text));
  }
  void PushClip(const UiRect&) override {}
  void PopClip() override {}
  void OnControlText(const CControlUI& control, const UiRect&, std::u16string_view, const uikit::TFontInfo&,
                     uikit::UINT, bool) override {
    control_ = &control;
  }

  static std::string StateOf(const CControlUI& control) {
    if (!control.IsEnabled()) return "disabled";
    std::string state;
    if (auto* option = dynamic_cast<const uikit::COptionUI*>(&control); option != nullptr && option->IsSelected()) {
      state = "selected";
    }
    if (auto* button = dynamic_cast<const uikit::CButtonUI*>(&control)) {
      if ((button->GetButtonState() & uikit::UISTATE_HOT) != 0) state += state.empty() ? "hot" : " hot";
      if ((button->GetButtonState() & uikit::UISTATE_PUSHED) != 0) state += state.empty() ? "pushed" : " pushed";
    }
    return state.empty() ? "normal" : state;
  }

  void Lay(const UiRect& rect, uint32_t color) {
    if ((color >> 24) == 0 || rect.IsEmpty()) return;
    const Rgb under = Under((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    layers_.push_back({rect, Over(color, under)});
  }

  // The colour on the screen at x, y after what was painted so far.
  Rgb Under(int x, int y) const {
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
      if (x >= layer->rect.left && x < layer->rect.right && y >= layer->rect.top && y < layer->rect.bottom) {
        return layer->color;
      }
    }
    return base_;
  }

 private:
  struct Layer {
    UiRect rect;
    Rgb color;
  };
  std::vector<Layer> layers_;
  std::set<std::string>& problems_;
  const CControlUI* only_;
  Rgb base_;
  std::string state_;
  const CControlUI* control_ = nullptr;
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
  // `contrast`: where the contrast problems go (colours do not change with the language); with
  // `states`, each button is painted hot and pushed too, and each option in its other state (hot and
  // not), once a control.
  Inspector(CheckWindow& window, const Site& site, std::set<std::string>& problems, std::set<std::string>& contrast,
            bool states)
      : window_(window), site_(site), problems_(problems), contrast_(contrast), states_(states) {}

  void Inspect() {
    uikit::CPaintManagerUI& pm = window_.GetPaintManager();
    pm.UpdateLayout();
    const uikit::UiSize client = pm.GetClientSize();
    const UiRect whole{0, 0, client.cx, client.cy};
    TextChecker texts(problems_);
    pm.Paint(texts, whole);
    ContrastChecker shown(contrast_, nullptr, site_.base);
    pm.Paint(shown, whole);
    CControlUI* root = pm.GetRoot();
    if (states_) {
      std::vector<uikit::CButtonUI*> buttons;
      Walk(root, [&](CControlUI* c) {
        auto* button = dynamic_cast<uikit::CButtonUI*>(c);
        if (button != nullptr && c->IsVisible() && c->IsEnabled() && !c->GetText().empty() &&
            varied_.insert(c).second) {
          buttons.push_back(button);
        }
      });
      for (uikit::CButtonUI* button : buttons) PaintStates(*button, whole);
    }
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

  // Paints `button` hot and pushed, a button with a pushed image also selected and hot, and an option
  // also in its other state (hot and not), checking its text.
  void PaintStates(uikit::CButtonUI& button, const UiRect& whole) {
    uikit::CPaintManagerUI& pm = window_.GetPaintManager();
    auto paint = [&](std::string state = {}) {
      ContrastChecker checker(contrast_, &button, site_.base, std::move(state));
      pm.Paint(checker, whole);
    };
    auto hover = [&](bool on) {
      uikit::TEventUI event;
      event.Type = on ? uikit::UIEVENT_MOUSEENTER : uikit::UIEVENT_MOUSELEAVE;
      event.pSender = &button;
      button.DoEvent(event);
    };
    hover(true);
    paint();
    hover(false);
    // Pressed (and the look the pages give their current tab button): the mouse goes down on it,
    // then leaves it before going up, so that it is not clicked.
    uikit::TEventUI press;
    press.Type = uikit::UIEVENT_BUTTONDOWN;
    press.pSender = &button;
    press.ptMouse = {(button.GetPos().left + button.GetPos().right) / 2,
                     (button.GetPos().top + button.GetPos().bottom) / 2};
    button.DoEvent(press);
    paint();
    press.ptMouse = {-1, -1};
    press.Type = uikit::UIEVENT_MOUSEMOVE;
    button.DoEvent(press);
    press.Type = uikit::UIEVENT_BUTTONUP;
    button.DoEvent(press);
    auto* option = dynamic_cast<uikit::COptionUI*>(&button);
    // A page shows its current tab button in the pushed look (the pushed image as its normal image,
    // the pushed text colour as its text colour), and the pointer rests on it after the click that
    // chose it: hot, such a button paints its hot text colour on the pushed image. (A button with a
    // hot image of its own shows that image when hot, so it is no button a page keeps pushed.)
    if (option == nullptr && !button.GetPushedImage().empty() && button.GetHotImage().empty()) {
      const uikit::CDuiString normalImage = button.GetNormalImage();
      const uikit::DWORD textColor = button.GetTextColor();
      button.SetNormalImage(button.GetPushedImage());
      if (button.GetPushedTextColor() != 0) button.SetTextColor(button.GetPushedTextColor());
      hover(true);
      paint("selected hot");
      hover(false);
      button.SetNormalImage(normalImage);
      button.SetTextColor(textColor);
    }
    if (option == nullptr) return;
    // The other members of its group lose their selection meanwhile: it is given back after.
    std::vector<uikit::COptionUI*> selected;
    if (const auto* group = option->GetGroup().empty() ? nullptr : pm.GetOptionGroup(option->GetGroup())) {
      for (CControlUI* member : *group) {
        auto* other = static_cast<uikit::COptionUI*>(member);
        if (other->IsSelected()) selected.push_back(other);
      }
    }
    const bool was = option->IsSelected();
    option->Selected(!was, false);
    paint();
    hover(true);
    paint();
    hover(false);
    option->Selected(was, false);
    for (uikit::COptionUI* other : selected) other->Selected(true, false);
  }

  CheckWindow& window_;
  const Site& site_;
  std::set<std::string>& problems_;
  std::set<std::string>& contrast_;
  bool states_;
  std::set<const CControlUI*> varied_;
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
    std::set<std::string> ignored;
    ContrastChecker under(ignored, nullptr, hostSite.base);
    uikit::CPaintManagerUI& pm = build.window->GetPaintManager();
    pm.Paint(under, UiRect{0, 0, pm.GetClientSize().cx, pm.GetClientSize().cy});
    site.base = under.Under((area.left + area.right) / 2, (area.top + area.bottom) / 2);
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
    const bool first = &language == &languages.front();
    if (!uikit::CResourceManager::GetInstance()->LoadLanguage(U16("Languages\\" + language))) {
      found[label + ": language file " + language + " does not load"].push_back(language);
      continue;
    }
    Build build;
    if (!finder.Make(layout, site, build, error)) return {error};
    uikit::CPaintManagerUI& pm = build.window->GetPaintManager();
    std::set<std::string> problems;
    Inspector inspector(*build.window, site, problems, once, first);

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
