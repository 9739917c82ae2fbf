#pragma once
// Words the English phonemizers spell letter by letter instead of reading
// them as words. Membership is exact and case-sensitive: "US" is one, "us" is not.

#include <set>
#include <string>

namespace tessaro::EnglishInitialisms {

const std::set<std::string>& letterNameOverrides();

}  // namespace tessaro::EnglishInitialisms
