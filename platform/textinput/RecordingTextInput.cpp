/*
 * Records each accepted chunk in order; every post counts toward the index, refused or not, so
 * refusePost indices follow call order.
 */
#include "platform/textinput/RecordingTextInput.h"

namespace platform {

bool RecordingTextInput::postUnicodeString(std::u16string_view chunk) {
  if (refused_.count(posts_++) != 0) return false;
  chunks_.emplace_back(chunk);
  return true;
}

std::u16string RecordingTextInput::typed() const {
  std::u16string text;
  for (const auto& chunk : chunks_) text += chunk;
  return text;
}

}  // namespace platform
