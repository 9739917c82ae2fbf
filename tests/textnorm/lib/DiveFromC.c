/* The C interface used from C itself: the header compiles as C, every one of
 * its functions links with its C name and answers as the C++ tests expect. */
#include "textnorm/dive.h"

#include <string.h>

int dive_round_trip_from_c(const char* text, const char* lang) {
  char* spoken = dive_tn_fst(text, lang);
  int same = spoken != NULL && strcmp(spoken, text) == 0;
  dive_free_string(spoken);
  return same;
}

const char* dive_version_from_c(void) { return dive_version(); }

/* Takes the result of an export and compares it with what it should be. */
static int takes(char* result, const char* expected) {
  int same = result != NULL && strcmp(result, expected) == 0;
  dive_free_string(result);
  return same;
}

/* Calls every function of the interface once; 0 when each answered as it
 * should, else the number of the first check that failed. Leaves the rule
 * list empty. */
int dive_call_every_export_from_c(void) {
  int check = 0;
  dive_clear_rules();
  ++check;
  if (!takes(dive_tn_fst("", "en"), "")) return check;
  ++check;
  if (dive_tn_fst("text", "pt") != NULL) return check;
  ++check;
  if (!takes(dive_tn_normalize("  $5.50 "), "five dollars fifty cents")) return check;
  ++check;
  if (!takes(dive_tn_normalize_lang(" 42 ", "de"), "zweiundvierzig")) return check;
  ++check;
  if (!takes(dive_tn_normalize_sentence("It costs $5"), "It costs five dollars")) return check;
  ++check;
  if (!takes(dive_tn_normalize_sentence_lang("Ich habe 42 Hunde.", "de"), "Ich habe zweiundvierzig Hunde.")) {
    return check;
  }
  ++check;
  if (!takes(dive_tn_normalize_sentence_with_max_span("at 123 Main St", 3u), "at one twenty three Main Street")) {
    return check;
  }
  ++check;
  if (!takes(dive_tn_normalize_sentence_with_max_span_lang("tengo 21 perros", "es", 0u), "tengo veintiuno perros")) {
    return check;
  }
  ++check;
  if (!takes(dive_normalize("  twenty one "), "21")) return check;
  ++check;
  if (!takes(dive_normalize_with_options("second", 0, -1), "second")) return check;
  ++check;
  if (!takes(dive_normalize_sentence("I am twenty one"), "I am 21")) return check;
  ++check;
  if (!takes(dive_normalize_sentence_with_options("I am twenty one", 0, 0u, 0), "I am 21")) return check;
  ++check;
  dive_add_rule("Tolvane Voice", "TolvaneVoice");
  if (dive_rule_count() != 1) return check;
  ++check;
  if (!takes(dive_normalize_sentence("I use tolvane voice"), "I use TolvaneVoice")) return check;
  ++check;
  if (dive_remove_rule("tolvane voice") != 1 || dive_rule_count() != 0) return check;
  ++check;
  dive_add_rule("a", "1");
  dive_clear_rules();
  if (dive_rule_count() != 0) return check;
  ++check;
  dive_free_string(NULL);
  if (strcmp(dive_version(), "0.3.0") != 0) return check;
  return 0;
}
