#pragma once

// The serialisations of parsed fields that the verbalizers read. A field list
// is tried in every order of its fields (unless it holds `preserve_order`),
// since a verbalizer accepts each class's fields in one order only, which
// need not be the classifier's.

#include "textnorm/src/fst/driver/Val.h"

#include <string>
#include <vector>

namespace textnorm::fst::driver {

// All orderings of `fields`, lexicographic by position: for a, b, c the
// orderings abc, acb, bac, bca, cab, cba. A list of k fields has k!.
std::vector<Fields> perms(const Fields& fields);

// The texts of `fields`, order by order (only the given order when a field
// is `preserve_order`, which is written where it stands), nested lists by
// their own rule. Exact spacing:
//   text value   name: "value"␠
//   flag         name: true␠
//   nested       ␠name { <nested serialisation> }␠
// so the token `name` paid gives ' tokens { name: "paid"  } '.
std::vector<std::string> permute(const Fields& fields);

}  // namespace textnorm::fst::driver
