#pragma once
// Enumerations stored by a raw string. Each such enumeration specialises
// `RawValueCases` with its cases in declaration order and their raw strings;
// the functions below then convert both ways. Parsing matches exactly, letter
// case included.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tolvane {

template <class E>
struct RawValueCase {
  E value;
  std::string_view rawValue;
};

// Specialised per enumeration with `static constexpr std::array<RawValueCase<E>, N> table`.
template <class E>
struct RawValueCases;

template <class E>
concept RawValueEnum = requires { RawValueCases<E>::table; };

template <RawValueEnum E>
constexpr std::string_view rawValue(E value) {
  for (const auto& entry : RawValueCases<E>::table) {
    if (entry.value == value) return entry.rawValue;
  }
  return {};
}

// The identifier used in lists and pickers: the raw string.
template <RawValueEnum E>
constexpr std::string_view id(E value) {
  return rawValue(value);
}

// The case whose raw string is exactly `raw`, or nothing.
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
  for (const auto& entry : RawValueCases<E>::table) {
    if (entry.rawValue == raw) return entry.value;
  }
  return std::nullopt;
}

// Every case, in declaration order.
template <RawValueEnum E>
constexpr auto allCases() {
  constexpr auto& table = RawValueCases<E>::table;
  std::array<E, table.size()> cases{};
  for (std::size_t i = 0; i < table.size(); ++i) cases[i] = table[i].value;
  return cases;
}

}  // namespace tolvane
