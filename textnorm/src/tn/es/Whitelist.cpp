#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/tn/NumberSign.h"
#include "textnorm/src/tn/WhitelistTable.h"
#include "textnorm/src/tn/es/NumberWords.h"

#include <array>

namespace textnorm::tn::es::whitelist {

namespace {

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const WhitelistTable& WHITELIST() {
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
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  // "No" without its point is the word ("No 3 veces, sino 4").
  static constexpr std::array<std::string_view, 7> kNumberSigns{"No.", "N.\u00BA", "N\u00BA", "n.\u00BA",
                                                                "n\u00BA", "N.o", "n.o"};
  if (std::optional<std::string> spoken = read_number_sign(text, kNumberSigns, "numero", number_to_words)) {
    return spoken;
  }
  return look_up_whole(WHITELIST(), text);
}

}  // namespace textnorm::tn::es::whitelist
