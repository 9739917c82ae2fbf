/*
 * Checks feature values and arrays against a model's declarations and builds readable messages for
 * the first mismatch. It also provides lookup of inputs, outputs and states by name and builders
 * for descriptions. A feature's check compares the value's type first. For a constrained
 * multi-array it then checks the element type and the shape, in that order.
 */
#include "platform/ml/ModelDescription.h"

#include <algorithm>
#include <string>

namespace platform::ml {
namespace {

// Joins the shapes with ", " for the "one of" part of a shape message.
std::string describeShapes(const std::vector<std::vector<int64_t>>& shapes) {
  std::string text;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (i) text += ", ";
    text += MultiArray::describeShape(shapes[i]);
  }
  return text;
}

template <typename Description>
const Description* findByName(const std::vector<Description>& list, std::string_view name) {
  // This is a linear search, so with duplicate names the first declared entry wins.
  auto it = std::find_if(list.begin(), list.end(), [&](const Description& d) { return d.name == name; });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

bool MultiArrayConstraint::allowsShape(const std::vector<int64_t>& candidate) const {
  switch (shapeConstraint.kind) {
    case ShapeConstraint::Kind::unspecified:
      // An empty declared shape accepts any shape. Otherwise the shape must match exactly,
      // including its rank.
      return shape.empty() || candidate == shape;
    case ShapeConstraint::Kind::enumerated:
      // Only an exact match with one of the listed shapes is accepted, so an empty list accepts
      // nothing.
      return std::find(shapeConstraint.enumeratedShapes.begin(), shapeConstraint.enumeratedShapes.end(),
                       candidate) != shapeConstraint.enumeratedShapes.end();
    case ShapeConstraint::Kind::range: {
      const auto& ranges = shapeConstraint.sizeRanges;
      // The rank must equal the number of ranges, so ranges for [1, 3] reject [3].
      if (candidate.size() != ranges.size()) return false;
      for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (candidate[i] < ranges[i].lowerBound) return false;
        // A negative upper bound means no upper limit. For example, the range 1..-1 accepts an
        // extent of 100000 but rejects 0.
        if (ranges[i].upperBound >= 0 && candidate[i] > ranges[i].upperBound) return false;
      }
      return true;
    }
  }
  // Reached only for a kind value outside the enumeration, which is rejected.
  return false;
}

std::optional<std::string> MultiArrayConstraint::problemWith(const MultiArray& array) const {
  // The element type is checked before the shape, so an array that fails both reports only the
  // type.
  if (array.dataType() != dataType) {
    return "expects " + std::string(dataTypeName(dataType)) + ", got " + std::string(dataTypeName(array.dataType()));
  }
  if (allowsShape(array.shape())) return std::nullopt;
  std::string allowed;
  switch (shapeConstraint.kind) {
    case ShapeConstraint::Kind::unspecified: allowed = MultiArray::describeShape(shape); break;
    case ShapeConstraint::Kind::enumerated: allowed = "one of " + describeShapes(shapeConstraint.enumeratedShapes); break;
    case ShapeConstraint::Kind::range: {
      allowed = "extents within [";
      for (std::size_t i = 0; i < shapeConstraint.sizeRanges.size(); ++i) {
        const auto& range = shapeConstraint.sizeRanges[i];
        if (i) allowed += ", ";
        // An unbounded upper limit prints as nothing, so ranges 1..4 and 1..unbounded read
        // "extents within [1...4, 1...]".
        allowed += std::to_string(range.lowerBound) + "..." +
                   (range.upperBound < 0 ? std::string("") : std::to_string(range.upperBound));
      }
      allowed += "]";
      break;
    }
  }
  return "shape " + array.shapeDescription() + " is not allowed; allowed: " + allowed;
}

std::optional<std::string> FeatureDescription::problemWith(const FeatureValue& value) const {
  if (value.type() != type) {
    return "expects " + std::string(featureTypeName(type)) + ", got " + std::string(featureTypeName(value.type()));
  }
  // A multi-array feature without a constraint accepts any array.
  if (type == FeatureType::multiArray && multiArrayConstraint) {
    // The type matched multiArray above, so multiArray() returns non-null here.
    return multiArrayConstraint->problemWith(*value.multiArray());
  }
  return std::nullopt;
}

const FeatureDescription* ModelDescription::input(std::string_view name) const { return findByName(inputs, name); }
const FeatureDescription* ModelDescription::output(std::string_view name) const { return findByName(outputs, name); }
const StateDescription* ModelDescription::state(std::string_view name) const { return findByName(states, name); }

std::vector<std::string> ModelDescription::inputNames() const {
  std::vector<std::string> names;
  for (const auto& input : inputs) names.push_back(input.name);
  return names;
}

std::vector<std::string> ModelDescription::outputNames() const {
  std::vector<std::string> names;
  for (const auto& output : outputs) names.push_back(output.name);
  return names;
}

FeatureDescription ModelDescription::arrayFeature(std::string name, DataType dataType, std::vector<int64_t> shape,
                                                  ShapeConstraint constraint) {
  FeatureDescription feature;
  feature.name = std::move(name);
  feature.type = FeatureType::multiArray;
  feature.multiArrayConstraint = MultiArrayConstraint{std::move(shape), dataType, std::move(constraint)};
  return feature;
}

StateDescription ModelDescription::arrayState(std::string name, DataType dataType, std::vector<int64_t> shape,
                                              std::vector<int64_t> strides) {
  // A state gets the unspecified shape constraint, so it accepts exactly its declared shape.
  return StateDescription{std::move(name), MultiArrayConstraint{std::move(shape), dataType, {}}, std::move(strides)};
}

}  // namespace platform::ml
