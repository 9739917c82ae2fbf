#pragma once

// The spelling of e-mail and web addresses every language shares: letters
// one by one, digits and five symbols as words, dots and the at sign spoken
// between the spelled parts.

#include "textnorm/src/tn/NumberText.h"

#include <optional>
#include <string>
#include <string_view>

namespace textnorm::tn {

struct AddressWords {
  std::string_view at;          // between local part and domain
  std::string_view dot;         // between labels
  std::string_view colon;
  std::string_view underscore;
  std::string_view tilde;
  std::string_view hyphen;
  std::string_view slash;
  DigitWords digits;
};

// One word per spoken character of `label`; every other character dropped.
std::string spell_address_label(std::string_view label, const AddressWords& words);

// Every dot-separated label (empty ones kept) spelled, joined by the dot word.
std::string spell_address_domain(std::string_view text, const AddressWords& words);

// An e-mail address (split at its first "@", both sides non-empty) or a web
// address beginning with "https://", "http://" or "www." in any case; an
// address holds no white space, so a span of several words holding one is
// not read ("Escribe a ana@correo.es hoy" keeps its words).
std::optional<std::string> read_address(std::string_view text, const AddressWords& words);

}  // namespace textnorm::tn
