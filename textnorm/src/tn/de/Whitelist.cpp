/*
 * Maps German abbreviations to their spoken words. parse asks look_up_whole with the whole text,
 * and the keys keep the case in which they are written. Several titles are listed both with and
 * without their point, while "Jr." and "Sr." appear only with it.
 */
#include "textnorm/src/tn/de/Taggers.h"
#include "textnorm/src/tn/WhitelistTable.h"

namespace textnorm::tn::de::whitelist {

namespace {

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const WhitelistTable& WHITELIST() {
  static const WhitelistTable table{
      {"Dr.", "doktor"},
      {"Dr", "doktor"},
      {"Hr.", "herr"},
      {"Hr", "herr"},
      {"Fr.", "frau"},
      {"Fr", "frau"},
      {"Prof.", "professor"},
      {"Prof", "professor"},
      {"St.", "sankt"},
      {"St", "sankt"},
      {"Jr.", "junior"},
      {"Sr.", "senior"},
      {"z.B.", "zum beispiel"},
      {"d.h.", "das heisst"},
      {"usw.", "und so weiter"},
      {"etc.", "et cetera"},
      {"bzw.", "beziehungsweise"},
      {"evtl.", "eventuell"},
      {"ca.", "circa"},
      {"Nr.", "nummer"},
      {"Str.", "strasse"},
      {"GmbH", "gesellschaft mit beschraenkter haftung"},
      {"AG", "aktiengesellschaft"},
      {"Abt.", "abteilung"},
      {"Tel.", "telefon"},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) { return look_up_whole(WHITELIST(), text); }

}  // namespace textnorm::tn::de::whitelist
