#pragma once
// Runs "Edit Step" through the real Qt window: `open` raises the step list's menu command, which
// runs the value dialog modally; `inDialog` then works in the open dialog's widget, and its OK
// button is clicked.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "macro/value_dialog.h"
#include "platform/trace.h"
#include "tests/common/qt_harness.h"
#include "uikit/qt/qtbackend.h"

namespace testsupport {

inline void RunEditStepDialog(uikit::qt::QtBackend& backend, const std::function<macro::MarcoEditDialog*()>& dialogOf,
                              const std::function<void()>& open,
                              const std::function<void(macro::MarcoEditDialog&, QWidget&)>& inDialog) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    macro::MarcoEditDialog* dialog = dialogOf();
    ASSERT_NE(dialog, nullptr);
    QWidget* widget = backend.WidgetOf(dialog->GetHWND());
    ASSERT_NE(widget, nullptr);
    QCoreApplication::processEvents();
    ran = true;
    inDialog(*dialog, *widget);
    ClickControl(widget, dialog->Find(u"btn_ok"));
  });
  open();
  EXPECT_TRUE(ran);
}

}  // namespace testsupport
