/*
 * Binds the shared address spelling helpers to German words for the marks and digits of addresses.
 * Each of the three entry points forwards its text to one helper along with kWords.
 */
#include "textnorm/src/tn/de/Taggers.h"

#include "textnorm/src/tn/AddressSpelling.h"

namespace textnorm::tn::de::electronic {

namespace {

// Only the at and dot words carry their own spaces; the other words carry none.
constexpr AddressWords kWords{
    .at = " at ",
    .dot = " punkt ",
    .colon = "doppelpunkt",
    .underscore = "unterstrich",
    .tilde = "tilde",
    .hyphen = "bindestrich",
    .slash = "schraegstrich",
    .digits = {"null", "eins", "zwei", "drei", "vier", "fuenf", "sechs", "sieben", "acht", "neun"},
};

}  // namespace

std::string spell_electronic(std::string_view label) { return spell_address_label(label, kWords); }

std::string spell_domain(std::string_view text) { return spell_address_domain(text, kWords); }

std::optional<std::string> parse(std::string_view text) { return read_address(text, kWords); }

}  // namespace textnorm::tn::de::electronic
