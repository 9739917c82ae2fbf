/*
 * Rewrites text with voice macros. Blank triggers are dropped, the rest run longest first, and
 * each one rewrites the output of the ones before it; the final text is sanitized for insertion.
 */
#include "app/Refinement/VoiceMacros.h"

#include "app/Refinement/FinalText.h"
#include "app/Refinement/UnicodeText.h"

#include <algorithm>

namespace tolvane::VoiceMacros {

std::string apply(const std::vector<VoiceMacro>& macros, const std::string& text) {
  struct Candidate {
    const VoiceMacro* macro;
    std::size_t length;
  };
  std::vector<Candidate> candidates;
  for (const VoiceMacro& macro : macros)
    if (!unicode::trimmedWhitespace(macro.trigger).empty())
      candidates.push_back({&macro, unicode::characterCount(macro.trigger)});
  // Sorting longest first lets a long trigger be replaced before a shorter trigger inside it can
  // break it up. stable_sort keeps list order between triggers of equal length.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.length > b.length; });

  std::string result = text;
  for (const Candidate& candidate : candidates)
    result = unicode::replacingWholeWords(result, candidate.macro->trigger, candidate.macro->expansion);
  return sanitizedForInsertion(result);
}

}  // namespace tolvane::VoiceMacros
