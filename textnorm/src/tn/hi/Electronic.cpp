/*
 * Spells e-mail addresses, domains and address labels in romanized Hindi by giving the shared
 * spelling code one set of words for symbols and digits.
 */
#include "textnorm/src/tn/hi/Taggers.h"

#include "textnorm/src/tn/AddressSpelling.h"

namespace textnorm::tn::hi::electronic {

namespace {

// The spaces around "at" and "dot" belong to those words, unlike the other symbol names.
constexpr AddressWords kWords{
    .at = " at ",
    .dot = " dot ",
    .colon = "colon",
    .underscore = "underscore",
    .tilde = "tilde",
    .hyphen = "dash",
    .slash = "slash",
    .digits = {"shunya", "ek", "do", "teen", "chaar", "paanch", "chhah", "saat", "aath", "nau"},
};

}  // namespace

std::string spell_electronic(std::string_view label) { return spell_address_label(label, kWords); }

std::string spell_domain(std::string_view text) { return spell_address_domain(text, kWords); }

std::optional<std::string> parse(std::string_view text) { return read_address(text, kWords); }

}  // namespace textnorm::tn::hi::electronic
