#pragma once
// Text controls: CLabelUI (one line by default, "showhtml" for inline tags) and CTextUI (wrapped).

#include "uikit/control.h"

namespace uikit {

class CLabelUI : public CControlUI {
 public:
  LPCTSTR GetClass() const override;
  void PaintText(Painter& painter) override;
  // The colour the text is drawn in now (state dependent in derived controls).
  virtual DWORD CurrentTextColor() const;
};

class CTextUI : public CLabelUI {
 public:
  CTextUI();
  LPCTSTR GetClass() const override;
};

}  // namespace uikit
