#pragma once
// What the sliding-window session needs of a streaming recognizer and of the
// preset that builds one: a recognizer loads its own models and resets its
// streaming state; a preset has a readable name and builds a recognizer whose
// models are not yet loaded.

#include <memory>
#include <string>

namespace tessaro {

class StreamingEngine {
public:
  virtual ~StreamingEngine() = default;
  // Blocks until the recognizer's own models are loaded; throws their errors.
  virtual void loadModels() = 0;
  // Clears the streaming state; may throw.
  virtual void reset() = 0;
};

class StreamingEngineVariant {
public:
  virtual ~StreamingEngineVariant() = default;
  virtual std::string displayName() const = 0;
  virtual std::shared_ptr<StreamingEngine> createManager() const = 0;
};

}  // namespace tessaro
