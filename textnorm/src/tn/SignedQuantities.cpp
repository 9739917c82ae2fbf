#include "textnorm/src/tn/SignedQuantities.h"

#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn {

namespace {

// In bytes: "§§ 1.000-2.000" or "1.000.000$-Scheck" are about the longest
// signed quantities a text writes.
constexpr std::size_t kLongestSigned = 40;

std::optional<std::string> read_whole(std::span<const QuantityReader> readers, std::string_view text) {
  for (QuantityReader reader : readers) {
    if (std::optional<std::string> answer = reader(text)) return answer;
  }
  return std::nullopt;
}

bool is_digit_byte(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::string> read_after_sign(std::string_view text, std::span<const SignWord> signs,
                                           std::span<const QuantityReader> readers) {
  // Most spans a sentence asks are longer than a sign and its number.
  if (text.size() > kLongestSigned) return std::nullopt;
  const std::string_view t = unicode::trim(text);
  if (t.empty()) return std::nullopt;
  const SignWord* taken = nullptr;
  for (const SignWord& sign : signs) {
    if (sign.sign.front() != t.front() || !t.starts_with(sign.sign)) continue;
    if (taken == nullptr || sign.sign.size() > taken->sign.size()) taken = &sign;
  }
  if (taken == nullptr) return std::nullopt;
  const std::string_view rest = t.substr(taken->sign.size());
  const std::string_view number = unicode::trim(rest);
  if (number.empty() || !is_digit_byte(number.front())) return std::nullopt;
  // A sign of letters glued to digits is a code ("No5"), not the sign.
  const char last = taken->sign.back();
  const bool letter = (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z');
  if (letter && number.size() == rest.size()) return std::nullopt;
  const std::optional<std::string> spoken = read_whole(readers, number);
  if (!spoken) return std::nullopt;
  return std::string(taken->word) + " " + *spoken;
}

std::optional<std::string> read_joined_quantity(std::string_view text, std::span<const QuantityReader> readers) {
  if (text.size() > kLongestSigned) return std::nullopt;
  const std::string_view t = unicode::trim(text);
  const std::size_t hyphen = t.find('-');
  if (hyphen == std::string_view::npos || hyphen == 0 || hyphen + 1 >= t.size()) return std::nullopt;
  const std::string_view quantity = t.substr(0, hyphen);
  const std::string_view word = t.substr(hyphen + 1);
  if (!is_digit_byte(quantity.front()) || is_digit_byte(quantity.back())) return std::nullopt;
  // The word begins with a letter; a non-ASCII first character is taken for
  // one ("Übung").
  const unsigned char first = static_cast<unsigned char>(word.front());
  if (!(first >= 0x80 || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return std::nullopt;
  const std::optional<std::string> spoken = read_whole(readers, quantity);
  if (!spoken) return std::nullopt;
  return *spoken + "-" + std::string(word);
}

}  // namespace textnorm::tn
