#pragma once
// How a speaker manager takes in a list of known speakers. For an incoming
// speaker that is already known: `merge` folds it into the stored record,
// `overwrite` replaces the record and `skip` keeps the stored one; `reset`
// empties the database first (keeping permanent speakers when asked) and then
// acts as `overwrite`.

namespace tessaro {

enum class SpeakerInitializationMode { reset, merge, overwrite, skip };

}  // namespace tessaro
