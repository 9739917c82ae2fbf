/* The C interface used from C itself: the header compiles as C and the
 * exports link with C names. */
#include "textnorm/dive.h"

#include <string.h>

int dive_round_trip_from_c(const char* text, const char* lang) {
  char* spoken = dive_tn_fst(text, lang);
  int same = spoken != NULL && strcmp(spoken, text) == 0;
  dive_free_string(spoken);
  return same;
}

const char* dive_version_from_c(void) { return dive_version(); }
