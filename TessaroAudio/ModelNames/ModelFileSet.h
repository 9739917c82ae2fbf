#pragma once
// The entries a model folder must hold: paths relative to the model set's
// folder ("Encoder.mlmodelc", "vocoder/Vocoder282.mlmodelc"). A set implies no
// order of download or loading.

#include <set>
#include <string>

namespace tessaro {

using ModelFileSet = std::set<std::string, std::less<>>;

}  // namespace tessaro
