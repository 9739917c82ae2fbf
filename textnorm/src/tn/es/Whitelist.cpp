/*
 * Expands Spanish abbreviations for titles, address words and company forms into whole words.
 * parse looks the text up in a table that is built once and returned by reference. Most entries
 * appear both with and without their final point, so either spelling matches. "etc.", "p.ej." and
 * "S.A." are listed only with their points.
 */
#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/tn/WhitelistTable.h"

namespace textnorm::tn::es::whitelist {

namespace {

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const WhitelistTable& WHITELIST() {
  // The keys are the written abbreviations, with their capitals as shown, and the values are their
  // lower-case expansions.
  static const WhitelistTable table{
      {"Dr.", "doctor"},
      {"Dr", "doctor"},
      {"Dra.", "doctora"},
      {"Dra", "doctora"},
      {"Sr.", "senor"},
      {"Sr", "senor"},
      {"Sra.", "senora"},
      {"Sra", "senora"},
      {"Srta.", "senorita"},
      {"Srta", "senorita"},
      {"Prof.", "profesor"},
      {"Prof", "profesor"},
      {"Profa.", "profesora"},
      {"Profa", "profesora"},
      {"Ud.", "usted"},
      {"Ud", "usted"},
      {"Uds.", "ustedes"},
      {"Uds", "ustedes"},
      {"etc.", "etcetera"},
      {"p.ej.", "por ejemplo"},
      {"Av.", "avenida"},
      {"Av", "avenida"},
      {"Blvd.", "bulevar"},
      {"Blvd", "bulevar"},
      {"Col.", "colonia"},
      {"Col", "colonia"},
      {"Dept.", "departamento"},
      {"Dept", "departamento"},
      {"Cia.", "compania"},
      {"Cia", "compania"},
      {"Ltda.", "limitada"},
      {"Ltda", "limitada"},
      {"S.A.", "sociedad anonima"},
      {"Gral.", "general"},
      {"Gral", "general"},
      {"Ing.", "ingeniero"},
      {"Ing", "ingeniero"},
      {"Lic.", "licenciado"},
      {"Lic", "licenciado"},
      {"Arq.", "arquitecto"},
      {"Arq", "arquitecto"},
  };
  // Returns a reference to the single static table, so callers never copy it.
  return table;
}

}  // namespace

// Hands the whole given text to look_up_whole; what it yields is the result.
std::optional<std::string> parse(std::string_view text) { return look_up_whole(WHITELIST(), text); }

}  // namespace textnorm::tn::es::whitelist
