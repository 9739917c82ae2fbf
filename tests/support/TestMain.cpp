// The main of every test program: a private HOME and XDG folders per run, so
// that no test reads or writes the user's files, and Qt without a display.
// Started again as a test's child, it runs only what the child is for.

#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (const auto code = tolvane::test::runChildEntryIfAsked()) return *code;
  testing::InitGoogleTest(&argc, argv);
  tolvane::test::PrivateHome home;
  return RUN_ALL_TESTS();
}
