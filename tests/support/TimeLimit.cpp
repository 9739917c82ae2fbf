/*
 * Exposes the build's configured time factor as a function rather than a macro.
 */
#include "tests/support/TimeLimit.h"

namespace tolvane::test {

int timeScale() { return TOLVANE_TEST_TIME_SCALE; }

}  // namespace tolvane::test
