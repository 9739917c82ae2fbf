#pragma once

// The process-wide list of spoken-to-written rules that every inverse
// normalization chain asks before its taggers. A rule maps one whole spoken
// expression (lower-cased when added, never trimmed) to the exact text to
// write. The list keeps insertion order, starts empty, lives until the
// process ends and is never saved.
//
// Every operation may be called from any thread: lookups and the count share
// a reader-writer lock, changes hold it exclusively, and each holds it only
// for its own scan or change.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace textnorm::custom_rules {

// Adds the rule, or replaces the written form of the rule with the same key
// where it stands.
void add_rule(std::string_view spoken, std::string_view written);

// Removes the rule with this key; true when the list became shorter.
bool remove_rule(std::string_view spoken);

void clear_rules();

std::size_t rule_count();

// The written form of the rule whose key equals the text lower-cased and
// trimmed; a copy, so later changes never touch it.
std::optional<std::string> parse(std::string_view text);

}  // namespace textnorm::custom_rules
