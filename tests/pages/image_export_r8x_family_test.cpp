// The R8X and R8X_Driver pages' image files when they fail: an export file that cannot be written
// (a folder stands in its place) is named in the message, and an import file that cannot be read
// is told as such; the mouse is not blamed for either.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "app/stores/language_text.h"
#include "platform/simbus.h"
#include "r8x_fixture.h"

namespace r8xtest {
namespace {

using ::testing::ElementsAre;

template <class Model>
class ImageExportR8xPageTest : public R8xFamilyFixture<Model> {};

using ExportModels = ::testing::Types<R8xModel, R8xDriverModel>;
TYPED_TEST_SUITE(ImageExportR8xPageTest, ExportModels);

TYPED_TEST(ImageExportR8xPageTest, AFileThatCannotBeWrittenIsNamed) {
  this->OpenConnected();
  const fs::path blocked = this->testDir_ / "blocked.bin";
  fs::create_directories(blocked);
  this->fileAnswer_ = U(blocked.string());
  this->Click(this->S("save_data_%s"));
  EXPECT_THAT(this->RunWrites(), ElementsAre(2));
  EXPECT_TRUE(fs::is_directory(blocked));
  EXPECT_THAT(this->messages_, ElementsAre(A(LanguageText(u"*645")) + " " + blocked.string()));
  EXPECT_TRUE(this->PanelEnabled());
  // The file chooser hears of the file, so that it does not open in that folder next.
  EXPECT_THAT(this->host_->notWritten, ElementsAre(U(blocked.string())));

  // A mouse that cannot be read is still the device's failure.
  this->messages_.clear();
  const fs::path file = this->testDir_ / "export.bin";
  this->fileAnswer_ = U(file.string());
  this->Click(this->S("save_data_%s"));
  platform::simbus::UnplugAll();
  EXPECT_THAT(this->RunWrites(), ElementsAre(2));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_THAT(this->messages_, ElementsAre(A(LanguageText(u"*083"))));
  EXPECT_THAT(this->host_->notWritten, ElementsAre(U(blocked.string())));
}

// Missing, a folder, a FIFO: the bounded reader refuses each, nothing reaches the library, and
// the page stays enabled for its mouse.
TYPED_TEST(ImageExportR8xPageTest, AnImportFileThatCannotBeReadIsTold) {
  this->OpenConnected();
  const fs::path folder = this->testDir_ / "folder.bin";
  fs::create_directories(folder);
  const fs::path fifo = this->testDir_ / "fifo.bin";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& file : {this->testDir_ / "missing.bin", folder, fifo}) {
    SCOPED_TRACE(file.filename().string());
    this->messages_.clear();
    sim::ClearCalls();
    this->fileAnswer_ = U(file.string());
    this->Click(this->S("import_data_%s"));
    EXPECT_THAT(this->RunWrites(), ElementsAre(3));
    EXPECT_THAT(this->messages_, ElementsAre(A(LanguageText(u"*874"))));
    EXPECT_TRUE(this->CallNames().empty());
    EXPECT_TRUE(this->PanelEnabled());
    EXPECT_EQ(this->page_->m_iConnected, 1);
  }
  EXPECT_TRUE(this->host_->notWritten.empty());
}

}  // namespace
}  // namespace r8xtest
