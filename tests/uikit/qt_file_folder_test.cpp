// The Qt backend's file chooser after a file chosen with it could not be written: the next chooser
// does not open in that file's folder, but where it would have opened without that choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/paths.h"
#include "platform/trace.h"
#include "uikit/backend.h"
#include "uikit/qt/qtbackend.h"
#include "uikit/qt/render.h"
#include "uikit/runtime.h"

namespace uikit::testing {
namespace {

namespace fs = std::filesystem;

class QtFileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::EnsureGuiApplication();
    static int argc = 1;
    static char name[] = "uikit_qt_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<qt::QtApplication>(argc, argv);
    runtime::ResetQuit();
    runtime::ClearPostedMessages();
    root_ = fs::path(HALBERD_TEST_TMP_DIR) / "file_chooser_not_written";
    fs::remove_all(root_);
    for (const char* folder : {"home", "docs", "first", "blocked", "other"}) fs::create_directories(root_ / folder);
    home_ = std::make_unique<platform::paths::ScopedFolderOverride>(platform::paths::Folder::Home,
                                                                    (root_ / "home").string());
    docs_ = std::make_unique<platform::paths::ScopedFolderOverride>(platform::paths::Folder::Documents,
                                                                    (root_ / "docs").string());
  }
  void TearDown() override {
    docs_.reset();
    home_.reset();
    app_.reset();
  }

  // Runs an export chooser through the kit; once it is up, notes the folder it shows and chooses
  // `file` (or cancels). Returns the folder shown.
  std::string Choose(const fs::path& file) {
    FileDialogRequest request;
    request.save = true;
    request.title = u"Export";
    request.filterName = u"Bin File";
    request.filterPattern = u"*.bin";
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = dialog->directory().absolutePath();
      if (file.empty()) {
        dialog->reject();
      } else {
        dialog->selectFile(QString::fromStdString(file.string()));
        static_cast<QDialog*>(dialog)->accept();
      }
    });
    const CDuiString chosen = CurrentBackend().ShowFileDialog(request);
    EXPECT_EQ(platform::ToUtf8(chosen), file.string());
    return shown.toStdString();
  }
  // What a page does when the chosen file could not be written.
  static void NotWritten(const fs::path& file) { CurrentBackend().FileNotWritten(platform::FromUtf8(file.string())); }
  std::string Folder(const char* name) const { return (root_ / name).string(); }

  std::unique_ptr<qt::QtApplication> app_;
  fs::path root_;
  std::unique_ptr<platform::paths::ScopedFolderOverride> home_;
  std::unique_ptr<platform::paths::ScopedFolderOverride> docs_;
};

TEST_F(QtFileFolder, AFirstChoiceThatCouldNotBeWrittenLeavesTheDocumentsFolder) {
  ASSERT_EQ(&CurrentBackend(), &app_->Backend());
  EXPECT_EQ(Choose(root_ / "blocked" / "mouse.bin"), Folder("docs"));
  EXPECT_EQ(Choose({}), Folder("blocked"));
  NotWritten(root_ / "blocked" / "mouse.bin");
  EXPECT_EQ(Choose({}), Folder("docs"));
  EXPECT_EQ(Choose({}), Folder("docs"));
}

TEST_F(QtFileFolder, TheFolderUsedBeforeTheFailedChoiceComesBack) {
  EXPECT_EQ(Choose(root_ / "first" / "a.bin"), Folder("docs"));
  // The same folder chosen twice in a row is one folder used, not two.
  EXPECT_EQ(Choose(root_ / "blocked" / "b.bin"), Folder("first"));
  EXPECT_EQ(Choose(root_ / "blocked" / "c.bin"), Folder("blocked"));
  // A file of another folder that could not be written changes nothing.
  NotWritten(root_ / "other" / "d.bin");
  EXPECT_EQ(Choose({}), Folder("blocked"));
  NotWritten(root_ / "blocked" / "c.bin");
  EXPECT_EQ(Choose({}), Folder("first"));
  // Told again (a second failed export of the same file): still not the folder that failed.
  NotWritten(root_ / "blocked" / "c.bin");
  EXPECT_EQ(Choose({}), Folder("first"));
  // Once forgotten, a new choice there is remembered again.
  EXPECT_EQ(Choose(root_ / "blocked" / "e.bin"), Folder("first"));
  EXPECT_EQ(Choose({}), Folder("blocked"));
}

}  // namespace
}  // namespace uikit::testing
