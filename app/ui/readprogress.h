#pragma once
// The progress popup: a small topmost window over the main window while a device job runs. Its
// layout ("XML\ProgressBox.xml") alone decides what it shows. It closes itself on message 1002,
// which the main window passes on when the job that opened it has ended.

#include "uikit/window.h"

class MainFrame;

class ReadProgress : public uikit::WindowImplBase {
 public:
  explicit ReadProgress(MainFrame* owner);

  uikit::LPCTSTR GetWindowClassName() const override;  // "ReadProgress"
  void InitWindow() override;
  uikit::LRESULT HandleMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam) override;
  // The popup frees itself when its window is gone.
  void OnFinalMessage(uikit::HWND hWnd) override;

 protected:
  uikit::CDuiString GetSkinFolder() override;  // "res\Skin\"
  uikit::CDuiString GetSkinFile() override;    // "XML\ProgressBox.xml"

 private:
  MainFrame* m_pOwner;
};
