// The main of every test program: a private HOME and XDG folders per run, so
// that no test reads or writes the user's files, and Qt without a display.

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tolvane::test::PrivateHome home;
  return RUN_ALL_TESTS();
}
