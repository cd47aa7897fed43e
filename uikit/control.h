#pragma once
// CControlUI: the base of every control. A control has a name, a text, a rectangle computed by its
// parent's layout, a look (colours, images, font, alignment), and receives kit events (DoEvent).

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "uikit/painter.h"
#include "uikit/types.h"

namespace uikit {

class CControlUI;
class CPaintManagerUI;

// Kit events delivered to a control's DoEvent.
enum EventType {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN,
  UIEVENT_KEYDOWN,
  UIEVENT_KEYUP,
  UIEVENT_CHAR,
  UIEVENT_SYSKEY,
  UIEVENT__KEYEND,
  UIEVENT__MOUSEBEGIN,
  UIEVENT_MOUSEMOVE,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_MOUSEHOVER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_RBUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT__MOUSEEND,
  UIEVENT_KILLFOCUS,
  UIEVENT_SETFOCUS,
  UIEVENT_WINDOWSIZE,
  UIEVENT_SETCURSOR,
  UIEVENT_TIMER,
  UIEVENT__LAST,
};

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  UiPoint ptMouse;     // client coordinates of the window
  char16_t chKey = 0;  // UIEVENT_CHAR: the character; key events: the virtual key
  WORD wKeyState = 0;  // MK_* style modifier bits (1 left button, 4 shift, 8 control)
  WPARAM wParam = 0;   // timer: id; wheel: SB_LINEUP or SB_LINEDOWN; keys: virtual key
  LPARAM lParam = 0;
};

// A notification: what happened (sType) to which control (pSender, may be null for broadcasts).
struct TNotifyUI {
  CDuiString sType;
  CDuiString sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  UiPoint ptMouse;  // the last mouse position, client coordinates of the window
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// A list of callbacks attached to a control (OnEvent, OnNotify). A callback returning false stops
// the callbacks after it and, for OnEvent, the control's own DoEvent.
template <typename Arg>
class CEventSource {
 public:
  using Callback = std::function<bool(Arg&)>;
  int operator+=(Callback cb) {
    callbacks_.emplace_back(++lastId_, std::move(cb));
    return lastId_;
  }
  void Remove(int id) {
    for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
      if (it->first == id) {
        callbacks_.erase(it);
        return;
      }
    }
  }
  bool empty() const { return callbacks_.empty(); }
  // Calls every callback; false as soon as one returns false.
  bool operator()(Arg& arg) const {
    auto copy = callbacks_;
    for (auto& [id, cb] : copy) {
      if (!cb(arg)) return false;
    }
    return true;
  }

 private:
  std::vector<std::pair<int, Callback>> callbacks_;
  int lastId_ = 0;
};

// Control states used by the looks.
constexpr UINT UISTATE_FOCUSED = 0x01;
constexpr UINT UISTATE_SELECTED = 0x02;
constexpr UINT UISTATE_DISABLED = 0x04;
constexpr UINT UISTATE_HOT = 0x08;
constexpr UINT UISTATE_PUSHED = 0x10;
constexpr UINT UISTATE_CAPTURED = 0x40;

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // The kit's class name of the control ("ControlUI", "ButtonUI", "ListLabelElementUI", ...).
  virtual LPCTSTR GetClass() const;

  const CDuiString& GetName() const { return m_sName; }
  virtual void SetName(const CDuiString& name);

  virtual CDuiString GetText() const;
  virtual void SetText(const CDuiString& text);
  // The text as shown: a text id ("*088") is replaced by its language text when resource texts are on.
  virtual CDuiString GetDisplayText() const;
  // `text` as shown: its language text when it is an id and resource texts are on.
  CDuiString ResolveText(const CDuiString& text) const;
  bool IsResourceText() const { return m_bResourceText; }
  void SetResourceText(bool on);

  const CDuiString& GetToolTip() const { return m_sToolTip; }
  void SetToolTip(const CDuiString& text) { m_sToolTip = text; }
  const CDuiString& GetUserData() const { return m_sUserData; }
  void SetUserData(const CDuiString& data) { m_sUserData = data; }
  UINT_PTR GetTag() const { return m_pTag; }
  void SetTag(UINT_PTR tag) { m_pTag = tag; }

  // Visibility: the control's own flag and the inner flag its parent passes on.
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  bool IsOwnVisible() const { return m_bVisible; }
  virtual void SetVisible(bool visible = true);
  virtual void SetInternVisible(bool visible = true);
  // Enabled when the control and all its parents are enabled, or when the control itself is
  // enabled and kept enabled (below).
  virtual bool IsEnabled() const;
  bool IsOwnEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enabled = true);
  // A control kept enabled stays enabled, with its focus, while a parent is disabled: the edit the
  // user is typing in while a device job greys the page around it.
  void SetKeptEnabled(bool kept);
  bool IsKeptEnabled() const { return m_bKeptEnabled; }
  bool IsMouseEnabled() const { return m_bMouseEnabled; }
  virtual void SetMouseEnabled(bool enabled = true) { m_bMouseEnabled = enabled; }
  bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  void SetKeyboardEnabled(bool enabled = true) { m_bKeyboardEnabled = enabled; }
  // Whether a click gives the control the keyboard focus.
  virtual bool IsFocusable() const { return false; }
  bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();
  // Called by the paint manager when the focus arrives or leaves.
  void SetFocusedState(bool focused);

  bool IsFloat() const { return m_bFloat; }
  void SetFloat(bool f = true);

  // Geometry. Fixed sizes, positions and paddings are given before the window's scale; GetPos is the
  // rectangle in window client pixels computed by the last layout.
  const UiRect& GetPos() const { return m_rcItem; }
  virtual void SetPos(UiRect rc, bool bNeedInvalidate = true);
  int GetWidth() const { return m_rcItem.GetWidth(); }
  int GetHeight() const { return m_rcItem.GetHeight(); }
  int GetX() const { return m_rcItem.left; }
  int GetY() const { return m_rcItem.top; }
  const UiRect& GetPadding() const { return m_rcPadding; }
  void SetPadding(const UiRect& padding);
  UiSize GetFixedXY() const { return m_cXY; }
  void SetFixedXY(UiSize xy);
  int GetFixedWidth() const { return m_cxyFixed.cx; }
  void SetFixedWidth(int cx);
  int GetFixedHeight() const { return m_cxyFixed.cy; }
  void SetFixedHeight(int cy);
  int GetMinWidth() const { return m_cxyMin.cx; }
  void SetMinWidth(int cx);
  int GetMaxWidth() const { return m_cxyMax.cx; }
  void SetMaxWidth(int cx);
  int GetMinHeight() const { return m_cxyMin.cy; }
  void SetMinHeight(int cy);
  int GetMaxHeight() const { return m_cxyMax.cy; }
  void SetMaxHeight(int cy);
  // The size a layout should give the control (scaled; 0 means "take what is left").
  virtual UiSize EstimateSize(UiSize szAvailable);
  // Scales a layout value by the window's scale.
  int Scale(int value) const;

  // Look.
  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD color);
  DWORD GetBkColor2() const { return m_dwBackColor2; }
  void SetBkColor2(DWORD color);
  DWORD GetBkColor3() const { return m_dwBackColor3; }
  void SetBkColor3(DWORD color);
  // The background while the control is disabled (0: the normal background).
  DWORD GetDisabledBkColor() const { return m_dwDisabledBackColor; }
  void SetDisabledBkColor(DWORD color);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD color);
  DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
  void SetFocusBorderColor(DWORD color);
  int GetBorderSize() const { return m_nBorderSize; }
  void SetBorderSize(int size);
  int GetBorderRound() const { return m_nBorderRound; }
  void SetBorderRound(int round);
  const CDuiString& GetBkImage() const { return m_sBkImage; }
  void SetBkImage(const CDuiString& image);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetTextColor(DWORD color);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetDisabledTextColor(DWORD color);
  int GetFont() const { return m_iFont; }
  void SetFont(int index);
  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextStyle(UINT style);
  const UiRect& GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(const UiRect& padding);
  bool IsShowHtml() const { return m_bShowHtml; }
  void SetShowHtml(bool show = true);

  // Sets one attribute by its layout name; unknown names are ignored.
  virtual void SetAttribute(const CDuiString& name, const CDuiString& value);
  // Applies `name="value" ...` (quotes may be ", ' or &quot;).
  void ApplyAttributeList(const CDuiString& list);

  // Requests a repaint of the control, or a new layout of the window.
  void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void NeedUpdate();
  void NeedParentUpdate();

  CPaintManagerUI* GetManager() const { return m_pManager; }
  CControlUI* GetParent() const { return m_pParent; }
  // Joins the control (and its children) to a window; `init` runs DoInit on controls not yet set up.
  virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
  // Runs DoInit once.
  void Init();
  // The init hook: runs once when the control joins a window's control tree.
  virtual void DoInit() {}
  bool IsInited() const { return m_bInited; }

  // Structural children (containers and composite controls report theirs).
  virtual int GetChildCount() const { return 0; }
  virtual CControlUI* GetChildAt(int) const { return nullptr; }
  // The deepest visible, mouse-enabled control at `pt` (this control or a child), or null.
  virtual CControlUI* HitTest(UiPoint pt);

  // Events: OnEvent callbacks first, then DoEvent.
  void Event(TEventUI& event);
  virtual void DoEvent(TEventUI& event);
  CEventSource<TEventUI> OnEvent;
  // Called first for every notification this control sends.
  CEventSource<TNotifyUI> OnNotify;

  // Painting.
  virtual void DoPaint(Painter& painter, const UiRect& rcPaint);
  virtual void PaintBkColor(Painter& painter);
  virtual void PaintBkImage(Painter& painter);
  virtual void PaintStatusImage(Painter& painter);
  virtual void PaintText(Painter& painter);
  virtual void PaintBorder(Painter& painter);
  // Draws an image description into the control's rectangle.
  bool DrawImage(Painter& painter, const CDuiString& description);
  // Draws an image description into `rc`.
  bool DrawImage(Painter& painter, const CDuiString& description, const UiRect& rc);
  // Font of `index` (or the window's default font) scaled to the window.
  TFontInfo ResolveFont(int index) const;
  // Text colour for a colour value, taking 0 as the window's default text colour.
  DWORD ResolveTextColor(DWORD color) const;

  // Called by the paint manager when the control leaves its window (removed or destroyed).
  virtual void OnDetach() {}

 protected:
  void SendNotify(const CDuiString& type, WPARAM wParam = 0, LPARAM lParam = 0, bool async = false);
  // Paints text (plain or with inline tags) in `rc`.
  void DrawTextIn(Painter& painter, const UiRect& rc, const CDuiString& text, DWORD color, int font, UINT style,
                  bool html);

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  CDuiString m_sName;
  CDuiString m_sText;
  CDuiString m_sToolTip;
  CDuiString m_sUserData;
  UINT_PTR m_pTag = 0;
  bool m_bResourceText = true;
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bKeptEnabled = false;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  bool m_bUpdateNeeded = true;
  bool m_bInited = false;

  UiRect m_rcItem;
  UiRect m_rcPadding;
  UiSize m_cXY;
  UiSize m_cxyFixed;
  UiSize m_cxyMin;
  UiSize m_cxyMax{9999, 9999};

  DWORD m_dwBackColor = 0;
  DWORD m_dwBackColor2 = 0;
  DWORD m_dwBackColor3 = 0;
  DWORD m_dwDisabledBackColor = 0;
  bool m_bGradientHorizontal = false;
  DWORD m_dwBorderColor = 0;
  DWORD m_dwFocusBorderColor = 0;
  int m_nBorderSize = 0;
  int m_nBorderRound = 0;
  CDuiString m_sBkImage;
  CDuiString m_sForeImage;

  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  int m_iFont = -1;
  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  UiRect m_rcTextPadding;
  bool m_bShowHtml = false;
};

}  // namespace uikit
