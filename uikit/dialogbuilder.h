#pragma once
// CDialogBuilder: builds a control tree from an XML layout of the skin folder.
//
// A layout is either a control element or a "Window" element holding "Font" elements
// (id, name, size, bold, underline, italic, default), "Default" elements (name, value, shared: named
// attribute lists; a list named after a kit class applies to every control of that class), and the
// root control. The window's "size", "caption", "roundcorner", "mininfo", "maxinfo",
// "defaultfontcolor" and "disabledfontcolor" apply when the layout is a window's own layout.
// Control elements name a kit class ("VerticalLayout", "Button", ...; compared without case) or a
// class of the program, which the callback makes. "Include" (source, count) builds another layout in
// place. Texts such as "*088" are language text ids, shown as their language text.
//
// A missing or malformed file gives null and a trace line with the file and the line. Unknown
// attributes are ignored; an element the callback does not make is skipped with its children.
// One build is bounded: includes nest at most kMaxIncludeDepth deep (so a layout that includes
// itself ends), an include makes at most kMaxIncludeCount copies (one when it has no parent),
// control elements nest at most kMaxNesting deep across includes, and one build makes at most
// kMaxControls controls; what lies beyond is skipped with a trace line naming the file and line.

#include <string>

#include "uikit/control.h"
#include "uikit/notify.h"
#include "uikit/paintmanager.h"

namespace uikit {

class CDialogBuilder {
 public:
  // `xml` is a skin-relative file name ("XML\main_frame.xml"), an absolute path, or XML text
  // beginning with '<'. With `pParent` (a container) the top-level controls are added to it.
  CControlUI* Create(const CDuiString& xml, IDialogBuilderCallback* pCallback = nullptr,
                     CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
  // The kit control of a class name (without regard to case), or null.
  static CControlUI* CreateKitControl(const CDuiString& className);
  // The last problem the latest build on this thread traced, "<file>:<line>: <what>"; empty when
  // it traced none.
  static std::string LastError();

  static constexpr int kMaxIncludeDepth = 8;
  static constexpr int kMaxIncludeCount = 256;
  static constexpr int kMaxNesting = 64;
  static constexpr int kMaxControls = 20000;
};

}  // namespace uikit
