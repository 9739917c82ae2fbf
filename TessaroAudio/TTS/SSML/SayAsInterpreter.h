#pragma once
// Expands the content of a say-as instruction (characters, numbers, ordinals,
// years, digits, dates, times, telephone numbers, fractions) into plain
// English words. Pure; safe from any thread. Input it cannot interpret comes
// back as text, never as an error.

#include <cstdint>
#include <optional>
#include <string>

namespace tessaro::SayAsInterpreter {

std::string interpret(const std::string& content, const std::string& interpretAs,
                      const std::optional<std::string>& format = std::nullopt);

// English cardinal words ("one thousand two hundred thirty-four", "minus seven").
std::string cardinalWords(std::int64_t n);
// "first" … "nineteenth", then the cardinal words with an ordinal ending.
std::string ordinalWord(std::int64_t n);

}  // namespace tessaro::SayAsInterpreter
