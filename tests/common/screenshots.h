#pragma once
// Pictures the tests save of the windows they show: build/test/screenshots/<name>.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "uikit/qt/render.h"
#include "uikit/uikit.h"

namespace testsupport {

inline const std::filesystem::path kShots = std::filesystem::path(HALBERD_TEST_BIN_DIR).parent_path() / "screenshots";

// Saves a picture of `window` as kShots/`name` and loads it back into *image; false (with the
// reason as a test failure) when either fails.
inline bool SaveShot(uikit::CWindowWnd& window, const std::string& name, QImage* image) {
  std::filesystem::create_directories(kShots);
  const std::filesystem::path file = kShots / name;
  if (!uikit::qt::SaveWindowPng(window, file.string())) {
    ADD_FAILURE() << "the picture could not be saved: " << file;
    return false;
  }
  if (!image->load(QString::fromStdString(file.string()))) {
    ADD_FAILURE() << "the picture could not be loaded: " << file;
    return false;
  }
  return true;
}

// SaveShot's picture; a null image (and a test failure) when it could not be saved or loaded.
inline QImage Shoot(uikit::CWindowWnd& window, const std::string& name) {
  QImage image;
  if (!SaveShot(window, name, &image)) return QImage();
  return image;
}

}  // namespace testsupport
