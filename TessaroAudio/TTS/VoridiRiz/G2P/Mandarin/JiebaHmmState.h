#pragma once
// The four states of a character in the jieba word model. The raw value is
// the state's index in every table.

#include <array>
#include <optional>

namespace tessaro {

enum class JiebaHmmState : int { begin = 0, middle = 1, end = 2, single = 3 };

namespace JiebaHmmStates {

inline constexpr std::array<JiebaHmmState, 4> allCases{JiebaHmmState::begin, JiebaHmmState::middle, JiebaHmmState::end,
                                                       JiebaHmmState::single};

inline constexpr int rawValue(JiebaHmmState state) { return static_cast<int>(state); }

// 0 to 3 give a state, anything else nothing.
inline constexpr std::optional<JiebaHmmState> fromRaw(int raw) {
  if (raw < 0 || raw > 3) return std::nullopt;
  return static_cast<JiebaHmmState>(raw);
}

}  // namespace JiebaHmmStates

}  // namespace tessaro
