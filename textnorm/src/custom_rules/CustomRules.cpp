#include "textnorm/src/custom_rules/CustomRules.h"

#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace textnorm::custom_rules {

namespace {

struct Rule {
  std::string key;
  std::string written;
};

// The rules in insertion order, and where each key stands: a key occurs at
// most once, so the index answers exactly what a scan in order would.
struct RuleList {
  std::shared_mutex lock;
  std::vector<Rule> rules;
  std::unordered_map<std::string, std::size_t> positions;
};

// Created on first use and never destroyed, so no call during the process's
// exit meets a destroyed list.
RuleList& CUSTOM_RULES() {
  static RuleList* const list = new RuleList;
  return *list;
}

}  // namespace

void add_rule(std::string_view spoken, std::string_view written) {
  std::string key = unicode::toLowerFull(spoken);
  RuleList& list = CUSTOM_RULES();
  const std::unique_lock guard(list.lock);
  if (const auto it = list.positions.find(key); it != list.positions.end()) {
    list.rules[it->second].written = std::string(written);
    return;
  }
  list.positions.emplace(key, list.rules.size());
  list.rules.push_back({std::move(key), std::string(written)});
}

bool remove_rule(std::string_view spoken) {
  const std::string key = unicode::toLowerFull(spoken);
  RuleList& list = CUSTOM_RULES();
  const std::unique_lock guard(list.lock);
  const auto it = list.positions.find(key);
  if (it == list.positions.end()) return false;
  const std::size_t removed = it->second;
  list.positions.erase(it);
  list.rules.erase(list.rules.begin() + static_cast<std::ptrdiff_t>(removed));
  for (auto& [_, position] : list.positions) {
    if (position > removed) --position;
  }
  return true;
}

void clear_rules() {
  RuleList& list = CUSTOM_RULES();
  const std::unique_lock guard(list.lock);
  list.rules.clear();
  list.positions.clear();
}

std::size_t rule_count() {
  RuleList& list = CUSTOM_RULES();
  const std::shared_lock guard(list.lock);
  return list.rules.size();
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = unicode::toLowerFull(text);
  const std::string key(unicode::trim(lower));
  RuleList& list = CUSTOM_RULES();
  const std::shared_lock guard(list.lock);
  const auto it = list.positions.find(key);
  if (it == list.positions.end()) return std::nullopt;
  return list.rules[it->second].written;
}

}  // namespace textnorm::custom_rules
