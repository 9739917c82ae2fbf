/*
 * Spells addresses, domains and their labels in Spanish by passing one table of words to the
 * shared spellers. "arroba" and "punto" carry their own spaces, and digits are named by index,
 * with 0 as "cero".
 */
#include "textnorm/src/tn/es/Taggers.h"

#include "textnorm/src/tn/AddressSpelling.h"

namespace textnorm::tn::es::electronic {

namespace {

constexpr AddressWords kWords{
    .at = " arroba ",
    .dot = " punto ",
    .colon = "dos puntos",
    .underscore = "guion bajo",
    .tilde = "tilde",
    .hyphen = "guion",
    .slash = "barra",
    .digits = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"},
};

}  // namespace

std::string spell_electronic(std::string_view label) { return spell_address_label(label, kWords); }

std::string spell_domain(std::string_view text) { return spell_address_domain(text, kWords); }

std::optional<std::string> parse(std::string_view text) { return read_address(text, kWords); }

}  // namespace textnorm::tn::es::electronic
