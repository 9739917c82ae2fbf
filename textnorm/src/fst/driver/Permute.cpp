/*
 * Builds the strings a verbalizer reads from parsed fields: permute picks the orderings (only the
 * given one when a preserve_order field is present) and folds each ordering through extend, which
 * appends one field's serialisation to every prefix built so far. Nested lists recurse through
 * permute, so the counts multiply. For example, two text fields plus one nested list with two
 * serialisations give 3! × 2 = 12 strings.
 */
#include "textnorm/src/fst/driver/Permute.h"

#include <algorithm>

namespace textnorm::fst::driver {

namespace {

// Every prefix extended by every serialisation of one field, prefixes in the
// outer loop.
std::vector<std::string> extend(const std::vector<std::string>& prefixes, const Field& field) {
  std::vector<std::string> extended;
  if (const auto* text = std::get_if<std::string>(&field.value)) {
    for (const std::string& prefix : prefixes) extended.push_back(prefix + field.name + ": \"" + *text + "\" ");
  } else if (std::holds_alternative<PreserveOrderFlag>(field.value)) {
    for (const std::string& prefix : prefixes) extended.push_back(prefix + field.name + ": true ");
  } else {
    // Every prefix pairs with every nested serialisation, so 2 prefixes and 2 nested texts give 4
    // results, with the prefix varying slowest.
    std::vector<std::string> nested = permute(std::get<Fields>(field.value));
    extended.reserve(prefixes.size() * nested.size());
    for (const std::string& prefix : prefixes) {
      for (const std::string& inner : nested) extended.push_back(prefix + " " + field.name + " { " + inner + " } ");
    }
  }
  return extended;
}

}  // namespace

std::vector<Fields> perms(const Fields& fields) {
  // Zero or one field gives a single ordering, the list itself, so an empty list yields one empty
  // ordering rather than none.
  if (fields.size() < 2) return {fields};
  std::vector<Fields> orderings;
  // Each field goes first in turn, followed by every ordering of the rest.
  for (size_t i = 0; i < fields.size(); ++i) {
    Fields rest;
    rest.reserve(fields.size() - 1);
    for (size_t j = 0; j < fields.size(); ++j) {
      if (j != i) rest.push_back(fields[j]);
    }
    for (Fields& tail : perms(rest)) {
      Fields ordering{fields[i]};
      ordering.insert(ordering.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
      orderings.push_back(std::move(ordering));
    }
  }
  return orderings;
}

std::vector<std::string> permute(const Fields& fields) {
  bool preserveOrder =
      std::any_of(fields.begin(), fields.end(), [](const Field& field) { return field.name == kPreserveOrder; });
  // A preserve_order field fixes the order only of the list it stands in; nested lists decide for
  // themselves when extend recurses.
  std::vector<Fields> orders = preserveOrder ? std::vector<Fields>{fields} : perms(fields);
  std::vector<std::string> serialisations;
  for (const Fields& order : orders) {
    // Starts from one empty prefix, so the first field alone decides how many strings there are.
    std::vector<std::string> prefixes{""};
    for (const Field& field : order) prefixes = extend(prefixes, field);
    serialisations.insert(serialisations.end(), std::make_move_iterator(prefixes.begin()),
                          std::make_move_iterator(prefixes.end()));
  }
  return serialisations;
}

}  // namespace textnorm::fst::driver
