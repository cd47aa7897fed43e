// The R8X and R8X_Driver pages' image export when it fails: a file that cannot be written (a folder
// stands in its place) is named in the message, and the mouse, which was read, is not blamed.
#include <gmock/gmock.h>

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
}

}  // namespace
}  // namespace r8xtest
