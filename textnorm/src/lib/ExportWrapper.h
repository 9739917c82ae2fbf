#pragma once

// What every C export does around its entry point: refuse NULL, ill-formed
// and oversized texts, call the entry, hand the result back as a new C string
// from the allocator that dive_free_string releases with, and let nothing
// escape, std::bad_alloc included.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace textnorm::lib {

// The longest text any export accepts, in bytes before the NUL. Longer texts
// are refused before they are read further.
constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;

// The text behind `text` when it is present, at most kMaxTextBytes long and
// valid UTF-8.
std::optional<std::string_view> acceptText(const char* text);

// A new NUL-terminated copy of `result`, or NULL when it holds a NUL byte.
// Throws std::bad_alloc.
char* copyResult(std::string_view result);

namespace detail {

template <typename Entry, typename Texts, std::size_t... I>
char* callEntry(Entry& entry, const Texts& texts, std::index_sequence<I...>) {
  auto result = entry(*texts[I]...);
  if constexpr (std::is_same_v<decltype(result), std::optional<std::string>>) {
    return result ? copyResult(*result) : nullptr;
  } else {
    return copyResult(result);
  }
}

}  // namespace detail

// Runs `entry` on the accepted texts and returns its result (a std::string,
// or a std::optional<std::string> whose absence means NULL) as a new C
// string; NULL when a text is refused (all are checked, in order, before
// `entry` runs) or anything is thrown.
template <typename Entry, typename... Texts>
char* exportString(Entry&& entry, Texts... texts) noexcept {
  try {
    std::array<std::optional<std::string_view>, sizeof...(Texts)> accepted{acceptText(texts)...};
    for (const auto& text : accepted) {
      if (!text) return nullptr;
    }
    return detail::callEntry(entry, accepted, std::index_sequence_for<Texts...>{});
  } catch (...) {
    return nullptr;
  }
}

}  // namespace textnorm::lib
