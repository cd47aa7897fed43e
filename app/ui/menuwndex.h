#pragma once
// The popup menu of the macro pages and the keyboard's macro manager, and the shadow window it
// draws behind itself. The menu is built from one of two layouts, chosen by the name of the list
// that opened it; clicking one of its items sends the item's name to the list's window as a queued
// notification (sender: the list) and closes the menu. Escape, a click elsewhere or losing the
// focus close it too. Both windows free themselves when they are gone.

#include <string_view>
#include <vector>

#include "uikit/notify.h"
#include "uikit/paintmanager.h"
#include "uikit/window.h"

// A layered window under the menu that draws its frame and soft shadow ("menu_bk.png", borders
// 40,8,8,8 kept unstretched). It repaints on a 10 ms timer after its size changed.
class CShadowWnd : public uikit::CWindowWnd {
 public:
  static constexpr uikit::UINT kRepaintTimer = 9000;
  static constexpr uikit::UINT kRepaintPeriodMs = 10;
  static constexpr char16_t kImage[] = u"file='menu_bk.png' corner='40,8,8,8'";

  CShadowWnd() = default;
  uikit::LPCTSTR GetWindowClassName() const override;  // "UIShadow"
  uikit::UINT GetClassStyle() const override;          // CS_HREDRAW | CS_VREDRAW
  uikit::LRESULT HandleMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam) override;
  void OnFinalMessage(uikit::HWND hWnd) override;

  uikit::CPaintManagerUI& GetPaintManager() { return m_pm; }
  bool SizeChanged() const { return m_bSizeChanged; }

 private:
  uikit::CPaintManagerUI m_pm;
  bool m_bSizeChanged = false;
};

class CMenuWndEx : public uikit::CWindowWnd, public uikit::INotifyUI {
 public:
  CMenuWndEx();

  // Opens the menu for the list `owner` at the screen point (x, y): creates the shadow and the menu
  // window and shows the menu. Without an owner nothing opens and the menu frees itself at once.
  // `alsoLeftOut` names items of the layout the caller does not answer, left out beside those of
  // ItemsLeftOutForOwner (a list's name alone cannot tell a single-list page from a folder page).
  void Init(uikit::CControlUI* owner, int x, int y, std::vector<std::u16string_view> alsoLeftOut = {});

  uikit::LPCTSTR GetWindowClassName() const override;  // "MenuWnd"
  uikit::LRESULT HandleMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam) override;
  void OnFinalMessage(uikit::HWND hWnd) override;
  void Notify(uikit::TNotifyUI& msg) override;

  uikit::CPaintManagerUI& GetPaintManager() { return m_pm; }
  // The shadow while its window exists, else null.
  CShadowWnd* GetShadow() const;

  // The layout of the menu opened by a list of this name: "XML\MarcoNameMenu.xml",
  // "XML\MarcoContentMenu.xml", or empty for an empty menu.
  static std::u16string_view LayoutForOwner(std::u16string_view ownerName);
  // The items of that layout the list leaves out (the menu shrinks by their height): the keyboard
  // manager's "listex" has no "menu_Name_New_File", "menu_Name_Export_Single" or
  // "menu_Name_Import_Single", which it does not answer.
  static std::vector<std::u16string_view> ItemsLeftOutForOwner(std::u16string_view ownerName);
  // Where a menu of `size` opened at `point` is put so that it stays inside `workArea`: moved up
  // (left) until it ends at the work area's bottom (right); a menu taller (wider) than the work
  // area starts at the work area's top (left).
  static uikit::UiPoint PlaceInWorkArea(uikit::UiPoint point, uikit::UiSize size, const uikit::UiRect& workArea);

 private:
  ~CMenuWndEx() override;
  void OnCreate();

  uikit::CPaintManagerUI m_pm;
  uikit::CControlUI* m_pOwner = nullptr;
  std::vector<std::u16string_view> m_alsoLeftOut;
  uikit::UiPoint m_ptBase;
  CShadowWnd* m_pShadow = nullptr;
  uikit::HWND m_hShadow = nullptr;
};
