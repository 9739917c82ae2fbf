#include "textnorm/grammars/zh/ChineseNumbers.h"

#include "textnorm/grammars/common/NumberGrammar.h"

#include <array>
#include <string_view>
#include <vector>

namespace textnorm::grammars::zh {

namespace {

constexpr std::array<std::string_view, 10> kDigits{"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr std::array<std::string_view, 4> kPlaces{"千", "百", "十", ""};

std::string padded(std::uint64_t value) {
  std::string digits = std::to_string(value);
  return std::string(4 - digits.size(), '0') + digits;
}

constexpr std::array<std::string_view, 3> kGroups{"", "万", "亿"};
constexpr std::size_t kMostDigits = 12;

using Arc = ::fst::StdArc;
using StateId = Arc::StateId;

// Where a number of `length` digits stands after some of them are read.
struct Reading {
  bool started = false;   // a non-zero digit was read
  bool groupHas = false;  // the current group has a non-zero digit
  bool zero = false;      // zeros wait to be said as one 零
};

// Numbers of exactly `length` digits, the first not zero, read digit by
// digit: a digit says itself and its place, zeros in a group are said once as
// 零 before the next digit, zeros ending a group are not said, and a group
// ends with its group word when it has a digit.
Fst numbersOfLength(std::size_t length) {
  Fst machine;
  // One state per position and reading, numbered by hand.
  auto id = [](std::size_t position, const Reading& r) {
    return static_cast<StateId>(position * 8 + (r.started ? 4 : 0) + (r.groupHas ? 2 : 0) + (r.zero ? 1 : 0));
  };
  for (std::size_t s = 0; s < (length + 1) * 8; ++s) machine.AddState();
  machine.SetStart(id(0, Reading{}));
  // The digit read on the first arc, the words written one byte an arc.
  auto addPath = [&](StateId from, char digit, const std::string& words, StateId to) {
    const std::size_t arcs = words.empty() ? 1 : words.size();
    StateId state = from;
    for (std::size_t i = 0; i < arcs; ++i) {
      const int in = i == 0 ? static_cast<unsigned char>(digit) : 0;
      const int out = words.empty() ? 0 : static_cast<unsigned char>(words[i]);
      const StateId next = i + 1 == arcs ? to : machine.AddState();
      machine.AddArc(state, Arc(in, out, Arc::Weight::One(), next));
      state = next;
    }
  };
  for (std::size_t position = 0; position < length; ++position) {
    const std::size_t power = length - 1 - position;  // 10^power
    const std::size_t place = power % 4;
    const bool groupEnds = place == 0;
    for (int bits = 0; bits < 8; ++bits) {
      const Reading r{(bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0};
      if (position == 0 && bits != 0) continue;
      for (int d = position == 0 ? 1 : 0; d <= 9; ++d) {
        Reading next = r;
        std::string words;
        if (d != 0) {
          if (r.zero) words += "零";
          const bool bareTen = !r.started && d == 1 && place == 1;
          if (!bareTen) words += std::string(kDigits[static_cast<std::size_t>(d)]);
          words += std::string(kPlaces[3 - place]);
          next = Reading{true, true, false};
        } else {
          next.zero = r.started;
        }
        if (groupEnds) {
          if (next.groupHas) words += std::string(kGroups[power / 4]);
          // Zeros ending a group with a digit are not said; a group of
          // zeros leaves its 零 to the next digit.
          if (next.groupHas) next.zero = false;
          next.groupHas = false;
        }
        addPath(id(position, r), static_cast<char>('0' + d), words, id(position + 1, next));
      }
    }
  }
  for (int bits = 0; bits < 8; ++bits) {
    machine.SetFinal(static_cast<StateId>(length * 8 + static_cast<std::size_t>(bits)), Arc::Weight::One());
  }
  return optimize(machine);
}

Fst plainNumber() {
  std::vector<Fst> lengths{cross("0", "零")};
  for (std::size_t length = 1; length <= kMostDigits; ++length) lengths.push_back(numbersOfLength(length));
  return optimize(unite(std::move(lengths)));
}

}  // namespace

std::string groupWords(std::uint64_t value, bool leading) {
  if (leading && value >= 10 && value <= 19) return "十" + (value % 10 ? std::string(kDigits[value % 10]) : "");
  const std::string digits = padded(value);
  std::string words;
  bool zero = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const int d = digits[i] - '0';
    if (d == 0) {
      zero = !words.empty();
      continue;
    }
    if (zero) words += "零";
    words += std::string(kDigits[static_cast<std::size_t>(d)]) + std::string(kPlaces[i]);
    zero = false;
  }
  return words;
}

std::string numberText(std::uint64_t value) {
  if (value == 0) return "零";
  const std::uint64_t yi = value / 100000000;
  const std::uint64_t wan = value / 10000 % 10000;
  const std::uint64_t units = value % 10000;
  std::string words;
  if (yi > 0) words += groupWords(yi, true) + "亿";
  if (wan > 0) words += std::string(yi > 0 && wan < 1000 ? "零" : "") + groupWords(wan, yi == 0) + "万";
  if (units > 0) {
    const bool gap = (yi > 0 || wan > 0) && (units < 1000 || (yi > 0 && wan == 0));
    words += std::string(gap ? "零" : "") + groupWords(units, yi == 0 && wan == 0);
  }
  return words;
}

const Fst& number() {
  static const Fst numbers = [] {
    Fst plain = plainNumber();
    Fst digit = byteRange('0', '9');
    Fst head = sequence({digit, optional(digit), optional(byteRange('0', '9'))});
    Fst grouped = sequence({head, plus(sequence({erase(","), digit, digit, digit}))});
    return optimize(unite({plain, compose(optimize(grouped), plain)}));
  }();
  return numbers;
}

Fst digitByDigit(std::string_view zero) {
  std::vector<std::string> words{std::string(zero)};
  for (std::size_t d = 1; d < 10; ++d) words.emplace_back(kDigits[d]);
  return grammars::digitByDigit(words, "");
}

}  // namespace textnorm::grammars::zh
