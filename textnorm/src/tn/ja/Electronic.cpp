/*
 * Reads e-mail and web addresses in Japanese romaji. One AddressWords table, holding the separator
 * words and digits, is passed to the shared label, domain and address spellers.
 */
#include "textnorm/src/tn/ja/Taggers.h"

#include "textnorm/src/tn/AddressSpelling.h"

namespace textnorm::tn::ja::electronic {

namespace {

// Only at and dot carry their own spaces, so they stand apart from the neighbouring words. The
// digit words are indexed by digit value.
constexpr AddressWords kWords{
    .at = " atto ",
    .dot = " dotto ",
    .colon = "koron",
    .underscore = "anda baa",
    .tilde = "chiruda",
    .hyphen = "haifen",
    .slash = "surasshu",
    .digits = {"zero", "ichi", "ni", "san", "yon", "go", "roku", "nana", "hachi", "kyuu"},
};

}  // namespace

std::string spell_electronic(std::string_view label) { return spell_address_label(label, kWords); }

std::string spell_domain(std::string_view text) { return spell_address_domain(text, kWords); }

std::optional<std::string> parse(std::string_view text) { return read_address(text, kWords); }

}  // namespace textnorm::tn::ja::electronic
