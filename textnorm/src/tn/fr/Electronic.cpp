/*
 * Spells e-mail and web addresses in French through the shared address helpers and kWords.
 */
#include "textnorm/src/tn/fr/Taggers.h"

#include "textnorm/src/tn/AddressSpelling.h"

namespace textnorm::tn::fr::electronic {

namespace {

// "arobase" and "point" carry their own spaces, while the other words are bare. Digits are spelled
// with the ten words, ordered from 0 to 9.
constexpr AddressWords kWords{
    .at = " arobase ",
    .dot = " point ",
    .colon = "deux-points",
    .underscore = "tiret bas",
    .tilde = "tilde",
    .hyphen = "tiret",
    .slash = "barre oblique",
    .digits = {"zero", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"},
};

}  // namespace

std::string spell_electronic(std::string_view label) { return spell_address_label(label, kWords); }

std::string spell_domain(std::string_view text) { return spell_address_domain(text, kWords); }

std::optional<std::string> parse(std::string_view text) { return read_address(text, kWords); }

}  // namespace textnorm::tn::fr::electronic
