#pragma once
// The one error type of the model runtime. Its message names what was wrong
// and where (the feature, the file, the expected and the actual value).

#include <stdexcept>
#include <string>

namespace platform::ml {

class MLError : public std::runtime_error {
public:
  enum class Code {
    invalidArgument,    // a shape, stride, type or index the runtime cannot accept
    outOfBounds,        // an element or view beyond the array's storage
    typeMismatch,       // an array of another data type than required
    featureMismatch,    // an input or output that does not fit the model's description
    modelNotFound,      // nothing at a model path
    invalidModel,       // a model folder that is incomplete, damaged or not ours
    unsupportedBackend, // a manifest naming a backend that is not built in
    loadFailed,         // the backend refused to load
    predictionFailed,   // the backend failed to compute
    io,                 // reading or writing files failed
  };

  MLError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}
  Code code() const noexcept { return code_; }

private:
  Code code_;
};

}  // namespace platform::ml
