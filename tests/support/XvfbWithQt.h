#pragma once
// A private X server with one Qt application on it, for a test suite whose
// tests open real windows there: the fixture makes it in SetUpTestSuite and
// deletes it in TearDownTestSuite. Qt reads DISPLAY and its platform when the
// application starts, so both are set first. When Xvfb cannot start no
// application is made, and the tests skip with problem().

#include "tests/support/XvfbServer.h"

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace tolvane::test {

class XvfbWithQt : public XvfbServer {
public:
  enum class InputMethod { keep, none };

  // `name`: the program name Qt is given. InputMethod::none unsets
  // QT_IM_MODULE, so typed keys reach the widgets with no input method daemon
  // in between.
  explicit XvfbWithQt(std::string name, InputMethod inputMethod = InputMethod::keep) : name_(std::move(name)) {
    if (!running()) return;
    setenv("DISPLAY", display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (inputMethod == InputMethod::none) unsetenv("QT_IM_MODULE");
    argv_[0] = name_.data();
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }

private:
  // QApplication keeps references to both for its whole life.
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  // A member, so it ends before the server it is connected to.
  std::unique_ptr<QApplication> application_;
};

}  // namespace tolvane::test
