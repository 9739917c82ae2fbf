#pragma once
// The message of the exception an action throws, for tests that check the
// exact texts users see.

#include <exception>
#include <string>
#include <utility>

namespace tolvane::test {

// what() of the std::exception `action` throws, or "(no error)".
template <typename Action>
std::string errorText(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace tolvane::test
