#pragma once
// Offscreen pictures of kit windows (tests, screenshots): the window's control tree painted with the
// Qt painter into an image of the window's client size. Works with any backend, the headless one
// included.

#include <QImage>
#include <string>

#include "uikit/window.h"

namespace uikit::qt {

// Makes sure a QApplication exists; with no display set it uses the offscreen platform.
void EnsureGuiApplication();
QImage RenderWindow(CWindowWnd& window);
bool SaveWindowPng(CWindowWnd& window, const std::string& path);

}  // namespace uikit::qt
