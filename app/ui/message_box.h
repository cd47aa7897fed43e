#pragma once
// The program's modal message box, drawn from "XML\MessageBox.xml": a text ("label_display") and
// the buttons "btn_ok", "btn_cancel" and the close button "btn_colse". Which buttons show is the
// layout's choice. The caller creates it with new and calls ShowMessage once, which runs it
// modally over the owner and deletes it.

#include <string>

#include "uikit/window.h"

// The message box. The class keeps the name, spelling and all, that every page and dialog calls it
// by; its window class is "MessageBox".
class WarrningMessage : public uikit::WindowImplBase {
 public:
  WarrningMessage(uikit::HWND owner, std::u16string text);

  // True when the box was closed with "btn_ok"; false for "btn_cancel", "btn_colse" or any other
  // way. The object is deleted before the call returns.
  bool ShowMessage();

  uikit::LPCTSTR GetWindowClassName() const override;  // "MessageBox"
  void InitWindow() override;
  void Notify(uikit::TNotifyUI& msg) override;

 protected:
  ~WarrningMessage() override;
  uikit::CDuiString GetSkinFolder() override;  // "res\Skin\"
  uikit::CDuiString GetSkinFile() override;    // "XML\MessageBox.xml"

 private:
  friend void ShowPlainMessageBox(uikit::HWND owner, const std::u16string& text, const std::u16string& caption);
  uikit::HWND m_hOwner;
  std::u16string m_text;
  // A plain box: a caption of its own ("label_caption") and only the OK and close buttons.
  bool m_plain = false;
  std::u16string m_caption;
};

// A plain modal box with a caption, a text and an OK button, drawn from the same layout.
void ShowPlainMessageBox(uikit::HWND owner, const std::u16string& text, const std::u16string& caption);
