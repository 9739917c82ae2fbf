#pragma once

// Parsed tagged-token text: a token is a top-level field, a field a name and
// a value. Valid C++17 (the driver's tests build grammars with the transducer
// facility, whose headers need it).

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace textnorm::fst::driver {

struct Field;
using Fields = std::vector<Field>;

// The name of the field whose value is the flag below.
inline constexpr std::string_view kPreserveOrder = "preserve_order";

// The value of the field `preserve_order`: the field list it stands in has
// exactly one order, the given one.
struct PreserveOrderFlag {
  bool operator==(const PreserveOrderFlag&) const { return true; }
};

// A text value, a nested list of fields, or the flag.
using Val = std::variant<std::string, Fields, PreserveOrderFlag>;

struct Field {
  std::string name;
  Val value;

  bool operator==(const Field& other) const { return name == other.name && value == other.value; }
};

}  // namespace textnorm::fst::driver
