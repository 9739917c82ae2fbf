#pragma once
// Types the finished transcript into the application that has the keyboard
// focus, as synthetic key events carrying the text itself (no clipboard);
// tells whether secure input is on; and cleans recognizer output of the
// silence markers speech models emit.

#include "platform/textinput/TextInput.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

// Main thread only.
class TextInjector {
public:
  // UTF-16 code units per posted key-event pair.
  static constexpr std::size_t chunkLength = 16;

  // `input` must outlive the injector.
  explicit TextInjector(platform::TextInput& input) : input_(input) {}

  // Posts `text` (UTF-8; malformed bytes become U+FFFD) in chunks of
  // chunkLength UTF-16 units, cut by count alone, so a surrogate pair may be
  // split between two chunks. A chunk the system cannot make events for is
  // skipped; the rest is still posted. Nothing is reported.
  void insert(std::string_view text) const;

  // Typing must not happen while this is true (a password prompt has the keyboard).
  bool isSecureInputEnabled() const { return input_.isSecureInputEnabled(); }

  // Removes the silence markers, turns every line break (LF and CR) into a
  // space, collapses runs of spaces and trims white space at both ends.
  static std::string sanitize(std::string_view text);

private:
  platform::TextInput& input_;
};

}  // namespace tolvane
