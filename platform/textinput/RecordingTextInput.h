#pragma once
// Text input for tests: keeps every posted chunk instead of typing it.

#include "platform/textinput/TextInput.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace platform {

class RecordingTextInput final : public TextInput {
public:
  bool postUnicodeString(std::u16string_view chunk) override;
  bool isSecureInputEnabled() const override { return secure_; }

  void setSecureInputEnabled(bool secure) { secure_ = secure; }
  // The post with this index (0 for the first) fails, as when the system
  // cannot make the events; it is not recorded.
  void refusePost(std::size_t index) { refused_.insert(index); }

  // Every chunk posted successfully, in order.
  const std::vector<std::u16string>& chunks() const { return chunks_; }
  // The chunks joined: the text the focused application received.
  std::u16string typed() const;

private:
  std::vector<std::u16string> chunks_;
  std::set<std::size_t> refused_;
  std::size_t posts_ = 0;
  bool secure_ = false;
};

}  // namespace platform
