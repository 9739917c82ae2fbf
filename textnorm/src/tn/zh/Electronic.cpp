#include "textnorm/src/tn/zh/Taggers.h"

#include "textnorm/src/tn/AddressSpelling.h"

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

std::optional<std::string> parse(std::string_view text) { return read_address(text, kWords); }

}  // namespace textnorm::tn::zh::electronic
