/*
 * Builds a tree of controls from an XML layout, given as inline text or as a skin file name.
 * Create starts a fresh budget, Build loads and parses one layout, and ParseControl and
 * ParseChildren call each other down the elements. An Include element goes back into Build with
 * the same budget, so the limits hold across nested layouts. Each control is filled with its
 * children before it is added to its own parent. A bad element is reported and skipped while the
 * rest is still built.
 */
#include "uikit/dialogbuilder.h"

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/combo.h"
#include "uikit/container.h"
#include "uikit/edit.h"
#include "uikit/gifanim.h"
#include "uikit/label.h"
#include "uikit/list.h"
#include "uikit/resources.h"
#include "uikit/slider.h"
#include "uikit/strutil.h"
#include "uikit/treeview.h"

namespace uikit {

namespace {

using platform::FromUtf8;

// What one build may use, shared by the layouts it includes: a layout that includes itself, an
// include count of two billion or elements nested thousands deep end at these bounds, with the file
// and line in the trace, instead of exhausting the stack or the memory.
struct BuildBudget {
  // Counts down over the whole build and is not given back when a control is later dropped.
  int controlsLeft = CDialogBuilder::kMaxControls;
  bool exhaustedTraced = false;
};

// State of one layout while Build runs. The budget is shared by pointer with the layouts around
// and inside it, while the two depths are copied in and so return to their old values when an
// include ends.
struct BuildContext {
  std::string source;  // file name or "<inline>" for the trace
  std::string text;    // the layout text, for line numbers
  IDialogBuilderCallback* callback = nullptr;
  CPaintManagerUI* manager = nullptr;
  BuildBudget* budget = nullptr;
  int includeDepth = 0;  // includes between the top-level layout and this one
  int nesting = 0;       // control elements between the top-level layout's root and the current one
};

// One per thread, so builds on different threads do not overwrite each other's message.
thread_local std::string t_lastError;

void Report(const std::string& where, const std::string& what) {
  // A later report replaces an earlier one here, while the trace receives them all.
  t_lastError = where + ": " + what;
  platform::Trace("uikit: layout " + t_lastError);
}

// Declared early because ParseControl calls Build for an include and Build calls ParseControl.
CControlUI* Build(const CDuiString& xml, IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent,
                  BuildBudget& budget, int includeDepth, int nesting);

int LineOf(const std::string& text, ptrdiff_t offset) {
  if (offset < 0) return 0;
  int line = 1;
  for (ptrdiff_t i = 0; i < offset && static_cast<size_t>(i) < text.size(); ++i) {
    if (text[static_cast<size_t>(i)] == '\n') ++line;
  }
  return line;
}

void TraceAt(const BuildContext& ctx, const pugi::xml_node& node, const std::string& what) {
  // The offset counts from the start of the parsed buffer, so ctx.text must stay the text that was
  // parsed.
  Report(ctx.source + ":" + std::to_string(LineOf(ctx.text, node.offset_debug())), what);
}

// A layout is a regular file of at most kMaxLayoutBytes: a device, a pipe or a huge file named as
// a source is refused rather than read without end.
constexpr size_t kMaxLayoutBytes = size_t{4} << 20;

bool ReadText(const std::string& path, std::string& out, std::string& why) {
  std::vector<uint8_t> buffer;
  const platform::files::ReadResult read = platform::files::ReadFileUpTo(path, kMaxLayoutBytes, buffer);
  switch (read.status) {
    case platform::files::ReadStatus::Ok:
      // The length comes from read.size rather than from the size of the buffer.
      out.assign(reinterpret_cast<const char*>(buffer.data()), read.size);
      return true;
    case platform::files::ReadStatus::Truncated:
      // The limit is 4 << 20 = 4194304 bytes. A longer file is refused as a whole, because a
      // cut-off layout would not be valid XML.
      why = "larger than " + std::to_string(kMaxLayoutBytes) + " bytes";
      return false;
    case platform::files::ReadStatus::NotRegularFile:
      why = "not a regular file";
      return false;
    case platform::files::ReadStatus::NotFound:
    case platform::files::ReadStatus::Failed:
      break;
  }
  why = "cannot read the file";
  return false;
}

bool AttrBool(const pugi::xml_node& node, const char* name) {
  for (auto a : node.attributes()) {
    // The first attribute that matches in any case decides; a missing one counts as false.
    if (EqualsNoCase(FromUtf8(a.name()), FromUtf8(name))) return ParseBool(FromUtf8(a.value()));
  }
  return false;
}

CDuiString Attr(const pugi::xml_node& node, const char* name) {
  for (auto a : node.attributes()) {
    if (EqualsNoCase(FromUtf8(a.name()), FromUtf8(name))) return FromUtf8(a.value());
  }
  // A missing attribute and an empty one look the same to the caller.
  return CDuiString();
}

void ApplyWindowAttributes(const pugi::xml_node& window, CPaintManagerUI* pm, bool ownLayout) {
  for (auto a : window.attributes()) {
    CDuiString name = ToLowerAscii(FromUtf8(a.name()));
    CDuiString value = FromUtf8(a.value());
    // Size, caption, corners and limits are taken only from the layout that supplies the window's
    // root, so an included Window element cannot change the geometry. The colours and the layered
    // flag below apply from included layouts too. The manager must not be null here; Build checks
    // that.
    if (name == u"size" && ownLayout) {
      UiSize sz = ParseSize(value);
      pm->SetInitSize(sz.cx, sz.cy);
    } else if (name == u"caption" && ownLayout) {
      pm->SetCaptionRect(ParseRect(value));
    } else if (name == u"roundcorner" && ownLayout) {
      UiSize sz = ParseSize(value);
      pm->SetRoundCorner(sz.cx, sz.cy);
    } else if (name == u"mininfo" && ownLayout) {
      UiSize sz = ParseSize(value);
      pm->SetMinInfo(sz.cx, sz.cy);
    } else if (name == u"maxinfo" && ownLayout) {
      UiSize sz = ParseSize(value);
      pm->SetMaxInfo(sz.cx, sz.cy);
    } else if (name == u"defaultfontcolor") {
      pm->SetDefaultFontColor(ParseColor(value));
    } else if (name == u"disabledfontcolor") {
      pm->SetDefaultDisabledColor(ParseColor(value));
    } else if (name == u"selectedcolor") {
      pm->SetDefaultSelectedBkColor(ParseColor(value));
    } else if (name == u"layered" || name == u"bktrans") {
      pm->SetLayered(ParseBool(value));
    }
  }
}

bool IsResourceElement(const CDuiString& name) {
  // Image and Style are listed so that ParseChildren does not take them for controls, although
  // ApplyResourceElement does nothing with them.
  return EqualsNoCase(name, u"Font") || EqualsNoCase(name, u"Default") || EqualsNoCase(name, u"Image") ||
         EqualsNoCase(name, u"Style");
}

void ApplyResourceElement(const pugi::xml_node& node, CPaintManagerUI* pm) {
  // Fonts and defaults are kept by the manager, so a build without one drops them.
  if (pm == nullptr) return;
  CDuiString name = FromUtf8(node.name());
  if (EqualsNoCase(name, u"Font")) {
    int id = ParseInt(Attr(node, "id"));
    CDuiString face = Attr(node, "name");
    int size = ParseInt(Attr(node, "size"));
    // A size of zero or less falls back to 12.
    if (size <= 0) size = 12;
    bool bold = AttrBool(node, "bold");
    bool underline = AttrBool(node, "underline");
    bool italic = AttrBool(node, "italic");
    pm->AddFont(id, face, size, bold, underline, italic);
    // A default font is registered under its id as well, so it can be used both ways.
    if (AttrBool(node, "default")) pm->SetDefaultFont(face, size, bold, underline, italic);
  } else if (EqualsNoCase(name, u"Default")) {
    // ParseControl reads the defaults at the moment it makes a control, so a Default element has
    // to stand before the controls that rely on it.
    pm->AddDefaultAttributeList(Attr(node, "name"), Attr(node, "value"), AttrBool(node, "shared"));
  }
}

CControlUI* ParseControl(BuildContext& ctx, const pugi::xml_node& node, CControlUI* parent);

// Build passes `first` to learn which control to return; ParseControl passes null, as it needs no
// result from the children.
void ParseChildren(BuildContext& ctx, const pugi::xml_node& node, CControlUI* parent, CControlUI** first) {
  for (pugi::xml_node child : node.children()) {
    // Comments and loose text between elements are not controls.
    if (child.type() != pugi::node_element) continue;
    if (IsResourceElement(FromUtf8(child.name()))) {
      ApplyResourceElement(child, ctx.manager);
      continue;
    }
    if (parent == nullptr && first != nullptr && *first != nullptr) {
      // Without a parent only one root control can be handed back.
      TraceAt(ctx, child, "a second root control; skipped");
      continue;
    }
    CControlUI* made = ParseControl(ctx, child, parent);
    // A child that could not be built leaves the slot empty, so the next one that succeeds becomes
    // the result.
    if (first != nullptr && *first == nullptr) *first = made;
  }
}

bool Attach(BuildContext& ctx, const pugi::xml_node& node, CControlUI* control, CControlUI* parent) {
  // Without a parent the control stays with the caller, who receives it from Create.
  if (parent == nullptr) return true;
  // Placement fails if the parent is not a container or if its Add refuses the control.
  if (auto* container = dynamic_cast<IContainerUI*>(parent)) {
    if (container->Add(control)) return true;
  }
  std::string what = "\"";
  what += node.name();
  what += "\" cannot be placed in its parent; skipped";
  TraceAt(ctx, node, what);
  // Nobody else holds the refused control, so it is freed here. After a false result the pointer
  // must not be used, which is why ParseControl then returns null.
  delete control;
  return false;
}

CControlUI* ParseControl(BuildContext& ctx, const pugi::xml_node& node, CControlUI* parent) {
  CDuiString className = FromUtf8(node.name());
  // Tested first, so it stops includes too. The outermost control is at nesting 0, so levels 0 to
  // kMaxNesting - 1 are built.
  if (ctx.nesting >= CDialogBuilder::kMaxNesting) {
    TraceAt(ctx, node,
            "controls nested more than " + std::to_string(CDialogBuilder::kMaxNesting) +
                " deep; the inner ones are skipped");
    return nullptr;
  }
  if (EqualsNoCase(className, u"Include")) {
    CDuiString source = Attr(node, "source");
    const CDuiString countText = Attr(node, "count");
    // A missing count means one copy. A count of zero or less builds nothing, and the result is
    // null.
    int count = countText.empty() ? 1 : ParseInt(countText);
    if (ctx.includeDepth >= CDialogBuilder::kMaxIncludeDepth) {
      TraceAt(ctx, node,
              "includes nested more than " + std::to_string(CDialogBuilder::kMaxIncludeDepth) +
                  " deep (does a layout include itself?); skipped");
      return nullptr;
    }
    if (count > CDialogBuilder::kMaxIncludeCount) {
      TraceAt(ctx, node,
              "include count " + std::to_string(count) + " is more than " +
                  std::to_string(CDialogBuilder::kMaxIncludeCount) + "; " +
                  std::to_string(CDialogBuilder::kMaxIncludeCount) + " copies are built");
      count = CDialogBuilder::kMaxIncludeCount;
    }
    if (parent == nullptr && count > 1) {
      // Without a parent only one root control can be handed back; further copies would be lost.
      TraceAt(ctx, node, "an include with a count needs a parent; one copy is built");
      count = 1;
    }
    CControlUI* first = nullptr;
    // The layout is loaded and parsed again for each copy, so the copies share no controls. The
    // budget is tested each time round, which ends a long count early.
    for (int i = 0; i < count && ctx.budget->controlsLeft > 0; ++i) {
      CControlUI* made =
          Build(source, ctx.callback, ctx.manager, parent, *ctx.budget, ctx.includeDepth + 1, ctx.nesting);
      if (first == nullptr) first = made;
    }
    return first;
  }
  if (ctx.budget->controlsLeft <= 0) {
    // Traced once per build; otherwise each skipped element would add its own line.
    if (!ctx.budget->exhaustedTraced) {
      ctx.budget->exhaustedTraced = true;
      TraceAt(ctx, node,
              "more than " + std::to_string(CDialogBuilder::kMaxControls) +
                  " controls in one layout; the rest are skipped");
    }
    return nullptr;
  }
  // Taken before the class is known, so an element of an unknown class uses up budget too.
  --ctx.budget->controlsLeft;
  CControlUI* control = CDialogBuilder::CreateKitControl(className);
  // The callback is asked only for names the kit does not know, so it cannot replace a kit class.
  if (control == nullptr && ctx.callback != nullptr) control = ctx.callback->CreateControl(className);
  if (control == nullptr) {
    TraceAt(ctx, node, "unknown class \"" + std::string(node.name()) + "\"; skipped");
    // Returning here skips the whole subtree, since children are parsed only after their control
    // exists.
    return nullptr;
  }
  if (ctx.manager != nullptr) {
    // Looked up first under the spelling used in the layout, then under the kit's own: an element
    // written "button" also finds defaults stored for "Button".
    CDuiString defaults = ctx.manager->GetDefaultAttributeList(className);
    if (defaults.empty()) {
      // Defaults may be written under the kit's exact class spelling ("Button") or any case.
      for (const char16_t* known : {u"Control",
                                    u"Container",
                                    u"VerticalLayout",
                                    u"HorizontalLayout",
                                    u"TabLayout",
                                    u"Label",
                                    u"Text",
                                    u"Button",
                                    u"Option",
                                    u"CheckBox",
                                    u"Edit",
                                    u"Slider",
                                    u"Progress",
                                    u"Combo",
                                    u"List",
                                    u"ListLabelElement",
                                    u"ListContainerElement",
                                    u"TreeView",
                                    u"TreeNode",
                                    u"GifAnim"}) {
        if (EqualsNoCase(className, known)) {
          defaults = ctx.manager->GetDefaultAttributeList(known);
          break;
        }
      }
    }
    // Applied before the element's own attributes, so those override the defaults.
    if (!defaults.empty()) control->ApplyAttributeList(defaults);
  }
  for (auto a : node.attributes()) control->SetAttribute(FromUtf8(a.name()), FromUtf8(a.value()));
  // Raised for the children only and lowered again afterwards, because the siblings that follow
  // use the same context.
  ++ctx.nesting;
  ParseChildren(ctx, node, control, nullptr);
  --ctx.nesting;
  // Comes last, so the parent's Add receives a control with its attributes set and its children in
  // place.
  if (!Attach(ctx, node, control, parent)) return nullptr;
  return control;
}

}  // namespace

CControlUI* CDialogBuilder::CreateKitControl(const CDuiString& className) {
  // Class names match in any ASCII case. The new control belongs to the caller, and null means the
  // kit has no such class.
  CDuiString n = ToLowerAscii(className);
  if (n == u"control") return new CControlUI;
  if (n == u"container") return new CContainerUI;
  if (n == u"verticallayout") return new CVerticalLayoutUI;
  if (n == u"horizontallayout") return new CHorizontalLayoutUI;
  if (n == u"tablayout") return new CTabLayoutUI;
  if (n == u"label") return new CLabelUI;
  if (n == u"text") return new CTextUI;
  if (n == u"button") return new CButtonUI;
  if (n == u"option") return new COptionUI;
  if (n == u"checkbox") return new CCheckBoxUI;
  if (n == u"edit") return new CEditUI;
  if (n == u"slider") return new CSliderUI;
  if (n == u"progress") return new CProgressUI;
  if (n == u"combo") return new CComboUI;
  if (n == u"list") return new CListUI;
  if (n == u"listlabelelement") return new CListLabelElementUI;
  if (n == u"listcontainerelement") return new CListContainerElementUI;
  if (n == u"treeview") return new CTreeViewUI;
  if (n == u"treenode") return new CTreeNodeUI;
  if (n == u"gifanim") return new CGifAnimUI;
  return nullptr;
}

namespace {

CControlUI* Build(const CDuiString& xml, IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent,
                  BuildBudget& budget, int includeDepth, int nesting) {
  BuildContext ctx;
  ctx.callback = callback;
  ctx.manager = manager;
  ctx.budget = &budget;
  ctx.includeDepth = includeDepth;
  ctx.nesting = nesting;
  // The very first character decides: "<" means inline layout text, anything else, an empty string
  // included, is taken as a skin file name.
  if (!xml.empty() && xml[0] == u'<') {
    ctx.source = "<inline>";
    ctx.text = platform::ToUtf8(xml);
  } else {
    ctx.source = ResolveSkinFile(xml);
    std::string why;
    if (!ReadText(ctx.source, ctx.text, why)) {
      Report(ctx.source + ":0", why);
      return nullptr;
    }
  }
  // Lives only until Build returns, so nodes must not be kept; names and values reach the controls
  // as converted strings.
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(ctx.text.data(), ctx.text.size());
  if (!result) {
    Report(ctx.source + ":" + std::to_string(LineOf(ctx.text, result.offset)), result.description());
    return nullptr;
  }
  pugi::xml_node root = doc.document_element();
  if (!root) {
    Report(ctx.source + ":1", "no element");
    return nullptr;
  }
  CControlUI* first = nullptr;
  // A Window element is a wrapper and makes no control: its children are the roots. With another
  // root element, that element is the control.
  if (EqualsNoCase(FromUtf8(root.name()), u"Window")) {
    if (manager != nullptr) {
      // True only for a layout without a parent while the window has no root yet.
      bool ownLayout = parent == nullptr && manager->GetRoot() == nullptr;
      ApplyWindowAttributes(root, manager, ownLayout);
    }
    ParseChildren(ctx, root, parent, &first);
  } else {
    first = ParseControl(ctx, root, parent);
  }
  // Becomes the text LastError returns; the more exact causes reported before it stay in the
  // trace.
  if (first == nullptr) Report(ctx.source, "no control was built");
  return first;
}

}  // namespace

CControlUI* CDialogBuilder::Create(const CDuiString& xml, IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager,
                                   CControlUI* pParent) {
  // Includes go through Build and not through here, so neither the error nor the budget is reset
  // halfway. LastError can be set even when a control is returned, because skipped elements are
  // reported too.
  t_lastError.clear();
  BuildBudget budget;
  return Build(xml, pCallback, pManager, pParent, budget, 0, 0);
}

// Must be called on the thread that ran Create, as the message is kept per thread.
std::string CDialogBuilder::LastError() { return t_lastError; }

}  // namespace uikit
