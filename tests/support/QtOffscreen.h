#pragma once
// One Qt application on the offscreen platform for a whole test program.

#include <QApplication>

#include <cstdlib>

namespace tolvane::test {

inline void ensureOffscreenApplication() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tolvane-tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)app;
}

}  // namespace tolvane::test
