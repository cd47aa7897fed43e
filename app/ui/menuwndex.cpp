/*
 * Opens a popup menu for a list and keeps a separate shadow window under it. Init stores the
 * owner, the point and the items to drop, creates the shadow and then the menu, whose WM_CREATE
 * builds the layout, trims it and places the window. From then on the menu's size and move
 * messages carry the shadow along, and closing the menu closes the shadow first. A clicked item
 * travels back as a notification sent in the owner list's name through the list's own paint
 * manager.
 */
#include "app/ui/menuwndex.h"

#include <utility>
#include <vector>

#include "app/ui/macro_services.h"
#include "uikit/uikit.h"

namespace {

constexpr uikit::DWORD kShadowStyle = uikit::WS_POPUP | uikit::WS_VISIBLE | uikit::WS_CLIPSIBLINGS;  // 0x94000000
constexpr uikit::DWORD kShadowExStyle = uikit::WS_EX_LAYERED | uikit::WS_EX_TOOLWINDOW;              // 0x00080080
constexpr uikit::DWORD kMenuStyle =
    uikit::WS_POPUP | uikit::WS_VISIBLE | uikit::WS_CLIPSIBLINGS | uikit::WS_CLIPCHILDREN;  // 0x96000000
constexpr uikit::UINT kClassStyleRedraw = 0x0003;                                           // CS_HREDRAW | CS_VREDRAW
constexpr uikit::WPARAM kSizeMinimized = 1;                                                 // SIZE_MINIMIZED
constexpr int kEmptyMenuSize = 16;

// The top-level window above `hWnd` (following owners).
uikit::HWND TopLevelOf(uikit::HWND hWnd) {
  uikit::CWindowWnd* window = uikit::WindowFromHandle(hWnd);
  // The climb stops at the last owner that still maps to a window object, so the result is null
  // only when hWnd itself maps to none.
  while (window != nullptr && window->GetOwner() != nullptr) {
    uikit::CWindowWnd* owner = uikit::WindowFromHandle(window->GetOwner());
    if (owner == nullptr) break;
    window = owner;
  }
  return window != nullptr ? window->GetHWND() : nullptr;
}

}  // namespace

// ---- CShadowWnd ----

uikit::LPCTSTR CShadowWnd::GetWindowClassName() const { return u"UIShadow"; }

uikit::UINT CShadowWnd::GetClassStyle() const { return kClassStyleRedraw; }

uikit::LRESULT CShadowWnd::HandleMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam) {
  switch (uMsg) {
    case uikit::WM_CREATE: {
      m_pm.Init(GetHWND());
      m_pm.SetLayered(true);
      // The whole client area shows the frame image: borders kept, the middle stretched.
      auto* frame = new uikit::CControlUI();
      frame->SetBkImage(kImage);
      frame->SetMouseEnabled(false);
      m_pm.AttachDialog(frame);
      SetTimer(kRepaintTimer, kRepaintPeriodMs);
      return 0;
    }
    case uikit::WM_SIZE:
      // Only marks the change; the next timer tick repaints, so several size changes between two
      // ticks cost one repaint.
      m_bSizeChanged = true;
      break;
    case uikit::WM_TIMER:
      // While the window is hidden the flag stays set, so the repaint is put off until it is
      // visible and not lost.
      if (wParam == kRepaintTimer && m_bSizeChanged && IsWindowVisible()) {
        m_pm.NeedUpdate();
        m_pm.Invalidate();
        m_bSizeChanged = false;
      }
      return 0;
    case uikit::WM_CLOSE:
      KillTimer(kRepaintTimer);
      break;
    default:
      break;
  }
  uikit::LRESULT lRes = 0;
  // WM_CLOSE skips the paint manager and goes straight to the base class.
  if (uMsg != uikit::WM_CLOSE && m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CShadowWnd::OnFinalMessage(uikit::HWND) { delete this; }

// ---- CMenuWndEx ----

CMenuWndEx::CMenuWndEx() = default;

CMenuWndEx::~CMenuWndEx() = default;

uikit::LPCTSTR CMenuWndEx::GetWindowClassName() const { return u"MenuWnd"; }

std::u16string_view CMenuWndEx::LayoutForOwner(std::u16string_view ownerName) {
  static constexpr std::u16string_view kNameLists[] = {u"listex",
                                                       u"Marco_Info_list_T530",
                                                       u"Marco_Info_list_T417",
                                                       u"Marco_Info_list_T402",
                                                       u"Marco_Info_list_R8X",
                                                       u"Marco_Info_list_R8X_Driver"};
  static constexpr std::u16string_view kContentLists[] = {u"listex1",
                                                          u"Marco_Content_list_T530",
                                                          u"Marco_Content_list_T417",
                                                          u"Marco_Content_list_T402",
                                                          u"Marco_Content_list_R8X",
                                                          u"Marco_Content_list_R8X_Driver"};
  // Whole names are compared, so "listex1" does not match "listex" here and goes on to the content
  // lists.
  for (std::u16string_view name : kNameLists) {
    if (name == ownerName) return u"XML\\MarcoNameMenu.xml";
  }
  for (std::u16string_view name : kContentLists) {
    if (name == ownerName) return u"XML\\MarcoContentMenu.xml";
  }
  return u"";
}

std::vector<std::u16string_view> CMenuWndEx::ItemsLeftOutForOwner(std::u16string_view ownerName) {
  // The keyboard's macro manager keeps one list of macros: it has no files, and exports and
  // imports only its whole list.
  if (ownerName == u"listex") return {u"menu_Name_New_File", u"menu_Name_Export_Single", u"menu_Name_Import_Single"};
  return {};
}

uikit::UiPoint CMenuWndEx::PlaceInWorkArea(uikit::UiPoint point, uikit::UiSize size, const uikit::UiRect& workArea) {
  uikit::UiPoint placed = point;
  // With a work area from 0 to 1040, a menu 200 high opened at y 1000 would end at 1200 and moves
  // up to 1040 - 200 = 840; one 1100 high starts at 0. Only the bottom and right edges are tested,
  // so a point above or left of the area stays as it is.
  if (placed.y + size.cy > workArea.bottom) {
    placed.y = size.cy < workArea.GetHeight() ? workArea.bottom - size.cy : workArea.top;
  }
  if (placed.x + size.cx > workArea.right) {
    placed.x = size.cx < workArea.GetWidth() ? workArea.right - size.cx : workArea.left;
  }
  return placed;
}

// The shadow deletes itself in OnFinalMessage and m_pShadow is not cleared then, so the window
// handle decides whether the pointer may still be used.
CShadowWnd* CMenuWndEx::GetShadow() const { return uikit::IsWindow(m_hShadow) ? m_pShadow : nullptr; }

void CMenuWndEx::Init(uikit::CControlUI* owner, int x, int y, std::vector<std::u16string_view> alsoLeftOut) {
  if (owner == nullptr) {
    // Nobody else could free a menu that never became a window.
    if (GetHWND() == nullptr) delete this;
    return;
  }
  // These three members must be set before the menu's Create, because OnCreate reads them while
  // that call is still running. The owner is a plain pointer that Notify uses later, so the list
  // has to outlive the menu.
  m_ptBase = uikit::UiPoint{x, y};
  m_pOwner = owner;
  // The vector holds views, not copies: the texts behind them must stay alive until OnCreate has
  // used them.
  m_alsoLeftOut = std::move(alsoLeftOut);
  uikit::HWND ownerWindow = owner->GetManager() != nullptr ? owner->GetManager()->GetPaintWindow() : nullptr;
  // The shadow comes before the menu so that it already exists when OnCreate moves the menu; it
  // takes its place and size from the messages that move causes. If it could not be made,
  // m_hShadow is null and the menu works without one.
  if (GetShadow() == nullptr) {
    // A shadow that cannot be made frees itself.
    m_pShadow = new CShadowWnd();
    m_hShadow = m_pShadow->Create(ownerWindow, u"", kShadowStyle, kShadowExStyle);
  }
  // The menu is see-through where its layout draws nothing (the 8 pixels around its panel), so the
  // shadow under it shows there.
  if (Create(ownerWindow, nullptr, kMenuStyle, uikit::WS_EX_TOOLWINDOW | uikit::WS_EX_LAYERED) == nullptr) {
    // The menu has freed itself; its shadow goes too.
    if (uikit::CWindowWnd* shadow = uikit::WindowFromHandle(m_hShadow)) shadow->DestroyWindow();
    return;
  }
  ShowWindow(true);
  // The main window keeps its active caption while its menu is open.
  if (uikit::HWND top = TopLevelOf(ownerWindow)) uikit::SendMessage(top, uikit::WM_NCACTIVATE, 1, 0);
}

void CMenuWndEx::OnCreate() {
  m_pm.Init(GetHWND());
  const std::u16string_view layout =
      LayoutForOwner(m_pOwner != nullptr ? std::u16string_view(m_pOwner->GetName()) : u"");
  uikit::CControlUI* root = nullptr;
  if (!layout.empty()) {
    uikit::CDialogBuilder builder;
    root = builder.Create(uikit::CDuiString(layout), nullptr, &m_pm);
  }
  // A list without a menu of its own gets an empty menu.
  if (root == nullptr) root = new uikit::CVerticalLayoutUI();
  m_pm.AttachDialog(root);
  // Lets Notify receive the events of the controls in this menu; OnFinalMessage takes the
  // registration back.
  m_pm.AddNotifier(this);
  m_pm.SetRoundCorner(3, 3);

  // The layout's size, less the items this list leaves out; an empty menu is only its frame.
  const uikit::UiRect current = GetWindowRect();
  uikit::UiSize size{current.GetWidth(), current.GetHeight()};
  if (m_pOwner != nullptr) {
    std::vector<std::u16string_view> leftOut = ItemsLeftOutForOwner(m_pOwner->GetName());
    leftOut.insert(leftOut.end(), m_alsoLeftOut.begin(), m_alsoLeftOut.end());
    for (std::u16string_view name : leftOut) {
      uikit::CControlUI* item = m_pm.FindControl(uikit::CDuiString(name));
      auto* list = dynamic_cast<uikit::CListUI*>(m_pm.FindControl(u"menu_list"));
      // A name that is not in this layout, or is not an entry of "menu_list", changes neither the
      // list nor the size.
      if (item == nullptr || list == nullptr || list->GetItemIndex(item) < 0) continue;
      // The height is measured before Remove, while the item still belongs to the list. Two items
      // of 30 left out of a menu 200 high give 200 - 30 - 30 = 140.
      size.cy -= item->EstimateSize(uikit::UiSize{size.cx, size.cy}).cy;
      list->Remove(item);
    }
  }
  if (size.cx <= 0 || size.cy <= 0) size = uikit::UiSize{kEmptyMenuSize, kEmptyMenuSize};
  // Placed only after the trimming, since the final height decides whether the menu has to move
  // up.
  const uikit::UiPoint placed = PlaceInWorkArea(m_ptBase, size, uikit::GetWorkArea());
  MoveWindow(placed.x, placed.y, size.cx, size.cy, false);
}

uikit::LRESULT CMenuWndEx::HandleMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam) {
  CShadowWnd* shadow = GetShadow();
  switch (uMsg) {
    case uikit::WM_CREATE:
      OnCreate();
      return 0;
    case uikit::WM_SIZE:
      // The shadow keeps its position and takes the menu's size; WM_MOVE below does the reverse,
      // so the two together keep both rectangles equal. A minimized menu is passed over, or the
      // shadow would shrink to the minimized size.
      if (wParam != kSizeMinimized && shadow != nullptr) {
        const uikit::UiRect menu = GetWindowRect();
        const uikit::UiRect under = shadow->GetWindowRect();
        shadow->MoveWindow(under.left, under.top, menu.GetWidth(), menu.GetHeight(), true);
      }
      break;
    case uikit::WM_MOVE:
      if (shadow != nullptr) {
        const uikit::UiRect menu = GetWindowRect();
        const uikit::UiRect under = shadow->GetWindowRect();
        shadow->MoveWindow(menu.left, menu.top, under.GetWidth(), under.GetHeight(), true);
      }
      break;
    case uikit::WM_KILLFOCUS: {
      // wParam: the window that gets the focus.
      const auto gaining = reinterpret_cast<uikit::HWND>(wParam);
      // Focus going to the menu's own shadow must not close the menu, so the menu activates itself
      // again and stays open.
      if (shadow != nullptr && gaining == m_hShadow) {
        if (uikit::NativeWindow* native = GetNativeWindow()) native->Activate();
        return 0;
      }
      // A null handle, which Windows passes when no window of this thread gains the focus, differs
      // from the menu's handle and closes it too.
      if (gaining != GetHWND()) Close(1);
      return 0;
    }
    case uikit::WM_CLOSE:
      // The shadow has no close logic tied to the menu, so without this call it would stay on
      // screen after the menu is gone.
      if (shadow != nullptr) shadow->Close();
      return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    case uikit::WM_KEYDOWN:
      if (wParam == uikit::VK_ESCAPE) {
        Close(1);
        return 0;
      }
      break;
    // Swallowed here, so the paint manager never sees the wheel and the menu's list cannot scroll.
    case uikit::WM_MOUSEWHEEL:
      return 0;
    default:
      break;
  }
  uikit::LRESULT lRes = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMenuWndEx::Notify(uikit::TNotifyUI& msg) {
  // The selection closes the menu, while the click branch only reports the item and does not close
  // anything itself.
  if (msg.sType == u"itemselect") {
    Close(1);
  } else if (msg.sType == u"itemclick") {
    if (msg.pSender == nullptr || m_pOwner == nullptr) return;
    const uikit::CDuiString& item = msg.pSender->GetName();
    // The item's name becomes the notification's type, so names that are not menu items are
    // stopped before they reach the list's window.
    if (!macro_services::IsMenuItemName(item)) return;
    if (uikit::CPaintManagerUI* manager = m_pOwner->GetManager()) manager->SendNotify(m_pOwner, item, 0, 0, true);
  }
}

void CMenuWndEx::OnFinalMessage(uikit::HWND) {
  m_pm.RemoveNotifier(this);
  // Nothing may touch the object after this; it must therefore be created with new and never
  // deleted by its opener.
  delete this;
}
