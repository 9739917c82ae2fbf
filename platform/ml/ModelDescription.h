#pragma once
// What a model declares: its inputs, outputs and states, each with a name,
// a type and, for multi-arrays, the element type and the shapes it allows;
// plus free-form metadata its creator attached.

#include "platform/ml/DataType.h"
#include "platform/ml/FeatureValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ml {

// Which shapes a multi-array feature accepts besides its declared shape.
struct ShapeConstraint {
  enum class Kind {
    unspecified,  // exactly the declared shape (any shape when none is declared)
    enumerated,   // one of `enumeratedShapes`
    range,        // per dimension, an extent within `sizeRanges`
  };
  struct SizeRange {
    int64_t lowerBound = 1;
    int64_t upperBound = -1;  // -1: unbounded
  };

  Kind kind = Kind::unspecified;
  std::vector<std::vector<int64_t>> enumeratedShapes;
  std::vector<SizeRange> sizeRanges;
};

struct MultiArrayConstraint {
  std::vector<int64_t> shape;  // the declared (default) shape; empty when not fixed
  DataType dataType = DataType::float32;
  ShapeConstraint shapeConstraint;

  // Whether an array of `shape` is accepted.
  bool allowsShape(const std::vector<int64_t>& candidate) const;
  // The first problem with `array` ("expects float32, got int32", "shape [1, 3]
  // is not allowed; allowed: ..."), or nullopt when it fits.
  std::optional<std::string> problemWith(const MultiArray& array) const;
};

struct FeatureDescription {
  std::string name;
  FeatureType type = FeatureType::multiArray;
  bool isOptional = false;
  std::optional<MultiArrayConstraint> multiArrayConstraint;  // for multi-array features

  // The first problem with `value` for this feature, or nullopt when it fits.
  std::optional<std::string> problemWith(const FeatureValue& value) const;
};

// A state of a stateful model: a named multi-array buffer that the model reads
// and updates across predictions.
struct StateDescription {
  std::string name;
  MultiArrayConstraint arrayConstraint;  // its shape must be fixed
  // Element strides of the buffer a new state holds, one per dimension; empty
  // means row-major dense. Wider strides leave padding after rows, as a
  // runtime that aligns its rows lays a state out.
  std::vector<int64_t> strides;
};

struct ModelDescription {
  // In declaration order.
  std::vector<FeatureDescription> inputs;
  std::vector<FeatureDescription> outputs;
  std::vector<StateDescription> states;
  // The creator-defined metadata entries.
  std::map<std::string, std::string> creatorDefinedMetadata;

  const FeatureDescription* input(std::string_view name) const;
  const FeatureDescription* output(std::string_view name) const;
  const StateDescription* state(std::string_view name) const;
  std::vector<std::string> inputNames() const;
  std::vector<std::string> outputNames() const;

  // Builders for model descriptions written by tests and tools.
  static FeatureDescription arrayFeature(std::string name, DataType dataType, std::vector<int64_t> shape,
                                         ShapeConstraint constraint = {});
  static StateDescription arrayState(std::string name, DataType dataType, std::vector<int64_t> shape,
                                     std::vector<int64_t> strides = {});
};

}  // namespace platform::ml
