#pragma once
// The receiver interfaces of a window: notification receivers and message filters.

#include <vector>

#include "uikit/control.h"

namespace uikit {

class CPaintManagerUI;

// Receives every notification of the windows it is registered with (CPaintManagerUI::AddNotifier).
// A receiver that is destroyed leaves every window it was registered with.
class INotifyUI {
 public:
  virtual void Notify(TNotifyUI& msg) = 0;

 protected:
  INotifyUI() = default;
  INotifyUI(const INotifyUI&) {}
  INotifyUI& operator=(const INotifyUI&) { return *this; }
  virtual ~INotifyUI();

 private:
  friend class CPaintManagerUI;
  std::vector<CPaintManagerUI*> m_registeredWith;
};

// Sees every window message before the window's controls do (CPaintManagerUI::AddPreMessageFilter).
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Makes the program's own control classes while a layout is built. `pstrClass` is the element name
// of the layout; return null to let the builder skip the element.
class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(const CDuiString& pstrClass) = 0;
};

// Lets a window supply control texts by id; the kit asks nothing of it (kept for window classes).
class IQueryControlText {
 public:
  virtual ~IQueryControlText() = default;
  virtual LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) = 0;
};

}  // namespace uikit
