// The program's entry point: Halberd starts as a single instance, opens its main window from the
// skin folder beside the executable and runs until the main window is closed.

#include "app/ui/program.h"

#ifdef HALBERD_HAVE_QT_BACKEND
#include <memory>

#include "uikit/qt/qtbackend.h"
#endif

namespace {

class HalberdSteps : public ProgramSteps {
 public:
  HalberdSteps(int& argc, char** argv) : argc_(argc), argv_(argv) {}

  void PrepareUiKit() override {
#ifdef HALBERD_HAVE_QT_BACKEND
    app_ = std::make_unique<uikit::qt::QtApplication>(argc_, argv_);
#endif
    ProgramSteps::PrepareUiKit();
  }

  void EndUiKit() override {
    ProgramSteps::EndUiKit();
#ifdef HALBERD_HAVE_QT_BACKEND
    app_.reset();
#endif
  }

 private:
  int& argc_;
  char** argv_;
#ifdef HALBERD_HAVE_QT_BACKEND
  std::unique_ptr<uikit::qt::QtApplication> app_;
#endif
};

}  // namespace

int main(int argc, char** argv) {
  HalberdSteps steps(argc, argv);
  return RunProgram(steps);
}
