#include <gtest/gtest.h>

#include <QCoreApplication>

// For GoogleTest programs whose code runs Qt jobs or timers on a local loop: a
// QCoreApplication for the whole run. Add this file to the program's sources.
namespace {
class QtApp : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "corvane_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QCoreApplication* app_ = nullptr;
};
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new QtApp);
}  // namespace
