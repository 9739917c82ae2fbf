#include "textnorm/src/tn/zh/Taggers.h"

#include "textnorm/src/tn/AddressSpelling.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn::zh::electronic {

namespace {

constexpr AddressWords kWords{
    .at = " at ",
    .dot = " dian ",
    .colon = "mao hao",
    .underscore = "xia hua xian",
    .tilde = "bo lang hao",
    .hyphen = "gang",
    .slash = "xie gang",
    .digits = {"ling", "yi", "er", "san", "si", "wu", "liu", "qi", "ba", "jiu"},
};

}  // namespace

std::string spell_electronic(std::string_view label) { return spell_address_label(label, kWords); }

std::string spell_domain(std::string_view text) { return spell_address_domain(text, kWords); }

// An address is one written word: a span of several ("write to a@b.in
// today") is the words around it, each read on its own.
std::optional<std::string> parse(std::string_view text) {
  if (unicode::trim(text).find_first_of(" \t\n") != std::string_view::npos) return std::nullopt;
  return read_address(text, kWords);
}

}  // namespace textnorm::tn::zh::electronic
