#pragma once

// Digits written otherwise than in ASCII (full-width in Japanese and
// Chinese text, Devanagari in Hindi): a class that reads ASCII digits reads
// them too, as the digits of the same value, while text that no class reads
// keeps them as written.

#include "textnorm/grammars/en/GrammarAlgebra.h"

#include <vector>

namespace textnorm::grammars {

// Full-width digits "０" to "９" and the full-width marks written between
// digits ("：", "，", "．", "／", "－"), each with its ASCII form.
const StringPairs& fullWidthForms();

// Devanagari digits "०" to "९", each with its ASCII digit.
const StringPairs& devanagariDigits();

// Each of `parts` reading, wherever it reads the ASCII form of one of
// `forms`, that written form as well.
std::vector<Fst> readingForms(std::vector<Fst> parts, const StringPairs& forms);

}  // namespace textnorm::grammars
