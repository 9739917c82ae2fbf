#pragma once
// Typing text into whatever application has the keyboard focus, by synthetic
// key events that carry the text itself rather than key codes (no clipboard),
// and the secure-input state in which such typing must not happen.

#include <string_view>

namespace platform {

class TextInput {
public:
  virtual ~TextInput() = default;

  // Posts one key-down/key-up pair carrying `chunk`, UTF-16 code units in the
  // order they are to be typed. A surrogate pair may be split between two
  // consecutive chunks. Returns false when the events could not be made, in
  // which case nothing of the chunk was posted. Main thread only.
  virtual bool postUnicodeString(std::u16string_view chunk) = 0;

  // True while another program reserves the keyboard (a password prompt, a
  // lock screen), when synthetic typing would go astray. Main thread only.
  virtual bool isSecureInputEnabled() const = 0;
};

}  // namespace platform
