/*
 * Runs Model::prediction against scripted models and checks what it does around the script. It
 * checks inputs against the description and writes output backings in place, also when they alias
 * inputs. It records calls and failures, runs batch predictions and keeps per-stream State objects
 * shared by the functions of one model. Each test registers a ScriptedModel under a name and loads
 * it with ScriptedModels::makeModel. The script's predict lambda gets a ScriptedCall with the
 * inputs, an optional state pointer, the function name and a call number starting at 1.
 */
#include "platform/ml/Float16.h"
#include "platform/ml/MLError.h"
#include "platform/ml/Model.h"
#include "platform/ml/ScriptedModels.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace platform::ml;
using In = DictionaryFeatureProvider;

namespace {

// Works like failureOf in the loading tests and also hands back the message when asked. When
// nothing is thrown, the test is marked failed and io is returned.
MLError::Code errorCodeOf(const std::function<void()>& action, std::string* message = nullptr) {
  try {
    action();
  } catch (const MLError& error) {
    if (message) *message = error.what();
    return error.code();
  }
  ADD_FAILURE() << "no MLError thrown";
  return MLError::Code::io;
}

// out = in + 1 and twice = 2 × in, over any float32 vector of 1 to 8 values.
std::shared_ptr<ScriptHandle> registerIncrement(const std::string& name) {
  ScriptedModel model;
  // The first dimension must be 1 and the second 1 to 8, so [1,2] passes even though the default
  // shape is [1,4].
  ShapeConstraint ranges{ShapeConstraint::Kind::range, {}, {{1, 1}, {1, 8}}};
  model.description.inputs = {ModelDescription::arrayFeature("in", DataType::float32, {1, 4}, ranges)};
  model.description.outputs = {ModelDescription::arrayFeature("out", DataType::float32, {1, 4}, ranges),
                               ModelDescription::arrayFeature("twice", DataType::float32, {1, 4}, ranges)};
  model.predict = [](const ScriptedCall& call) {
    MultiArray in = call.input("in");
    MultiArray out(in.shape(), DataType::float32), twice(in.shape(), DataType::float32);
    for (int64_t i = 0; i < in.count(); ++i) {
      out.setValue(i, in.value(i) + 1);
      twice.setValue(i, in.value(i) * 2);
    }
    return DictionaryFeatureProvider{{"out", out}, {"twice", twice}};
  };
  return ScriptedModels::registerScript(name, std::move(model));
}

}  // namespace

TEST(ModelPrediction, InputsAreCheckedAgainstTheDescription) {
  registerIncrement("increment");
  auto model = ScriptedModels::makeModel("increment");
  struct Case {
    const char* what;
    DictionaryFeatureProvider inputs;
    const char* messagePart;
  };
  const std::vector<Case> cases{
      {"missing", {}, "input 'in' is missing"},
      {"not an array", {{"in", FeatureValue::int64(3)}}, "expects multiArray, got int64"},
      {"element type", {{"in", MultiArray({1, 4}, DataType::int32)}}, "expects float32, got int32"},
      {"rank", {{"in", MultiArray({4}, DataType::float32)}}, "shape [4] is not allowed"},
      {"beyond range", {{"in", MultiArray({1, 9}, DataType::float32)}}, "shape [1, 9] is not allowed"},
  };
  // Each bad input must be refused as featureMismatch before the script runs. The message must
  // name the problem: a missing input, the wrong feature kind, the wrong element type, the wrong
  // rank, or 9 past the upper bound of 8.
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(errorCodeOf([&] { model->prediction(c.inputs); }, &message), MLError::Code::featureMismatch) << c.what;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.what << ": " << message;
  }
  auto outputs = model->prediction(DictionaryFeatureProvider{{"in", MultiArray::fromFloats({1, 2}, std::vector<float>{1, 5})}});
  EXPECT_EQ(outputs.multiArray("out")->floatValues(), (std::vector<float>{2, 6}));
}

TEST(ModelPrediction, EnumeratedShapesAndOptionalInputs) {
  ScriptedModel model;
  ShapeConstraint enumerated{ShapeConstraint::Kind::enumerated, {{1, 160}, {1, 320}}, {}};
  model.description.inputs = {ModelDescription::arrayFeature("audio", DataType::float32, {1, 160}, enumerated),
                              ModelDescription::arrayFeature("bias", DataType::float32, {1})};
  model.description.inputs[1].isOptional = true;
  model.predict = [](const ScriptedCall& call) {
    return DictionaryFeatureProvider{{"n", FeatureValue::int64(call.input("audio").count())}};
  };
  ScriptedModels::registerScript("enumerated", std::move(model));
  auto loaded = ScriptedModels::makeModel("enumerated");
  EXPECT_EQ(loaded->prediction(In{{"audio", MultiArray({1, 320}, DataType::float32)}}).featureValue("n")->int64Value(), 320);
  // 200 lies between the two enumerated widths but equals neither, so it is refused.
  EXPECT_EQ(errorCodeOf([&] { loaded->prediction(In{{"audio", MultiArray({1, 200}, DataType::float32)}}); }),
            MLError::Code::featureMismatch);
  EXPECT_EQ(errorCodeOf([&] {
              loaded->prediction(In{{"audio", MultiArray({1, 160}, DataType::float32)},
                                  {"bias", MultiArray({2}, DataType::float32)}});
            }),
            MLError::Code::featureMismatch);
}

TEST(ModelPrediction, OutputBackingsAreWrittenInPlaceAndReturned) {
  registerIncrement("increment");
  auto model = ScriptedModels::makeModel("increment");
  // A padded backing: the value lands in the row, the padding keeps its bytes.
  std::vector<float> memory(16, -1.0f);
  // The view is [1,3] with a row stride of 16, so row 0 is memory[0..2]. memory[3] is padding that
  // must keep -1.
  MultiArray backing = MultiArray::overMemory(memory.data(), memory.size() * sizeof(float), {1, 3},
                                              DataType::float32, {16, 1});
  PredictionOptions options;
  options.outputBackings.emplace("out", backing);
  auto outputs = model->prediction(In{{"in", MultiArray::fromFloats({1, 3}, std::vector<float>{1, 2, 3})}}, options);
  // The returned output is the backing itself, not a copy of it.
  EXPECT_TRUE(outputs.multiArray("out")->isSameArray(backing));
  EXPECT_EQ((std::vector<float>(memory.begin(), memory.begin() + 4)), (std::vector<float>{2, 3, 4, -1}));
  // "twice" has no backing, so it comes back as a new array.
  EXPECT_EQ(outputs.multiArray("twice")->floatValues(), (std::vector<float>{2, 4, 6}));
}

TEST(ModelPrediction, BackingsAliasedToInputsSeeTheInputsBeforeAnyWrite) {
  // swap: a_out = b, b_out = a, returning the inputs themselves. With a_out
  // backed by input a and b_out by input b, a naive write order would copy b
  // into a and then the new a back into b.
  ScriptedModel swap;
  swap.description.inputs = {ModelDescription::arrayFeature("a", DataType::float32, {2}),
                             ModelDescription::arrayFeature("b", DataType::float32, {2})};
  swap.description.outputs = {ModelDescription::arrayFeature("a_out", DataType::float32, {2}),
                              ModelDescription::arrayFeature("b_out", DataType::float32, {2})};
  swap.predict = [](const ScriptedCall& call) {
    // The outputs are the input arrays themselves, so each backing is filled from an array that is
    // also being written.
    return DictionaryFeatureProvider{{"a_out", call.input("b")}, {"b_out", call.input("a")}};
  };
  ScriptedModels::registerScript("swap", std::move(swap));
  auto model = ScriptedModels::makeModel("swap");
  MultiArray a = MultiArray::fromFloats({2}, std::vector<float>{1, 2});
  MultiArray b = MultiArray::fromFloats({2}, std::vector<float>{3, 4});
  PredictionOptions options;
  options.outputBackings.emplace("a_out", a);
  options.outputBackings.emplace("b_out", b);
  model->prediction(In{{"a", a}, {"b", b}}, options);
  // The swapped values show that every output's value was taken before any backing was written.
  EXPECT_EQ(a.floatValues(), (std::vector<float>{3, 4}));
  EXPECT_EQ(b.floatValues(), (std::vector<float>{1, 2}));

  // A backing that is the input of the same computation: in = in + 1.
  registerIncrement("increment");
  auto increment = ScriptedModels::makeModel("increment");
  MultiArray value = MultiArray::fromFloats({1, 2}, std::vector<float>{10, 20});
  PredictionOptions inPlace;
  inPlace.outputBackings.emplace("out", value);
  // Each step reads and overwrites the same array: 10, 20 become 11, 21, then 12, 22, then 13, 23.
  for (int step = 0; step < 3; ++step) increment->prediction(In{{"in", value}}, inPlace);
  EXPECT_EQ(value.floatValues(), (std::vector<float>{13, 23}));
}

TEST(ModelPrediction, BadBackingsAreErrorsAndMissingOutputsLeaveThemAlone) {
  registerIncrement("increment");
  auto model = ScriptedModels::makeModel("increment");
  DictionaryFeatureProvider inputs{{"in", MultiArray({1, 2}, DataType::float32)}};
  PredictionOptions wrongShape;
  // A [1,3] backing cannot hold the [1,2] output.
  wrongShape.outputBackings.emplace("out", MultiArray({1, 3}, DataType::float32));
  EXPECT_EQ(errorCodeOf([&] { model->prediction(inputs, wrongShape); }), MLError::Code::featureMismatch);
  PredictionOptions unknown;
  // "outt" names no output, and a backing for an unknown name is an error rather than being
  // ignored.
  unknown.outputBackings.emplace("outt", MultiArray({1, 2}, DataType::float32));
  EXPECT_EQ(errorCodeOf([&] { model->prediction(inputs, unknown); }), MLError::Code::featureMismatch);

  ScriptedModel partial;
  partial.description.outputs = {ModelDescription::arrayFeature("token_id", DataType::int32, {1}),
                                 ModelDescription::arrayFeature("token_prob", DataType::float32, {1})};
  partial.predict = [](const ScriptedCall&) {
    // Only token_prob is produced. The token_id backing therefore keeps 77, and token_id is absent
    // from the outputs.
    return DictionaryFeatureProvider{{"token_prob", MultiArray::fromValues({1}, DataType::float32, {0.25})}};
  };
  ScriptedModels::registerScript("partial", std::move(partial));
  auto partialModel = ScriptedModels::makeModel("partial");
  MultiArray tokenId = MultiArray::fromValues({1}, DataType::int32, {77});
  PredictionOptions options;
  options.outputBackings.emplace("token_id", tokenId);
  auto outputs = partialModel->prediction(DictionaryFeatureProvider{}, options);
  EXPECT_FALSE(outputs.featureValue("token_id").has_value());
  EXPECT_EQ(tokenId.value(0), 77.0);
}

TEST(ModelPrediction, FailuresOfTheScriptAreReportedAndRecorded) {
  ScriptedModel model;
  // Call 2 fails with the configured message. Call 3 fails with the script's own exception, which
  // is reported as predictionFailed with its message kept. Failed calls still use up call numbers,
  // so the fourth call is number 4.
  model.failOnPrediction = 2;
  model.predictionFailure = "second call refused";
  model.predict = [](const ScriptedCall& call) {
    if (call.number == 3) throw std::runtime_error("odd input");
    return DictionaryFeatureProvider{};
  };
  auto script = ScriptedModels::registerScript("flaky", std::move(model));
  auto loaded = ScriptedModels::makeModel("flaky", {ComputeUnits::cpuOnly, true, std::nullopt});
  std::string message;
  EXPECT_NO_THROW(loaded->prediction(DictionaryFeatureProvider{{"x", FeatureValue::float64(1.5)}}));
  EXPECT_EQ(errorCodeOf([&] { loaded->prediction(DictionaryFeatureProvider{}); }, &message),
            MLError::Code::predictionFailed);
  EXPECT_EQ(message, "second call refused");
  EXPECT_EQ(errorCodeOf([&] { loaded->prediction(DictionaryFeatureProvider{}); }, &message),
            MLError::Code::predictionFailed);
  EXPECT_NE(message.find("odd input"), std::string::npos);
  EXPECT_NO_THROW(loaded->prediction(DictionaryFeatureProvider{}));

  const auto calls = script->calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].inputs.featureValue("x")->float64Value(), 1.5);
  EXPECT_FALSE(calls[0].failed);
  EXPECT_TRUE(calls[1].failed);
  EXPECT_TRUE(calls[2].failed);
  EXPECT_EQ(calls[3].number, 4);
  ASSERT_EQ(script->loads().size(), 1u);
  EXPECT_EQ(script->loads()[0].computeUnits, ComputeUnits::cpuOnly);
  EXPECT_TRUE(script->loads()[0].allowLowPrecisionAccumulationOnGPU);
}

TEST(ModelPrediction, ScriptsThatRefuseToLoadOrAreUnknownFailTheLoad) {
  ScriptedModel broken;
  // A script that refuses to load fails makeModel with its message, yet the attempt is still
  // recorded as a load.
  broken.loadFailure = "weights do not fit";
  auto script = ScriptedModels::registerScript("broken", std::move(broken));
  std::string message;
  EXPECT_EQ(errorCodeOf([] { ScriptedModels::makeModel("broken"); }, &message), MLError::Code::loadFailed);
  EXPECT_EQ(message, "weights do not fit");
  EXPECT_EQ(script->loads().size(), 1u);
  // A name that was never registered also fails as loadFailed.
  EXPECT_EQ(errorCodeOf([] { ScriptedModels::makeModel("never-registered"); }), MLError::Code::loadFailed);
}

TEST(ModelPrediction, RecordedInputsAreCopiesTakenBeforeThePrediction) {
  registerIncrement("increment");
  auto script = ScriptedModels::find("increment");
  auto model = ScriptedModels::makeModel("increment");
  MultiArray value = MultiArray::fromFloats({1, 1}, std::vector<float>{5});
  PredictionOptions inPlace;
  inPlace.outputBackings.emplace("out", value);
  // The input is also the backing. Call 1 reads 5 and writes 6, and call 2 reads 6 and writes 7.
  model->prediction(In{{"in", value}}, inPlace);
  model->prediction(In{{"in", value}}, inPlace);
  const auto calls = script->calls();
  ASSERT_EQ(calls.size(), 2u);
  // The records keep 5 and 6 even though the array now holds 7, so each record is a copy made
  // before the script ran.
  EXPECT_EQ(calls[0].inputs.multiArray("in")->value(0), 5.0);
  EXPECT_EQ(calls[1].inputs.multiArray("in")->value(0), 6.0);
  EXPECT_EQ(value.value(0), 7.0);
}

TEST(ModelPrediction, BatchPredictionRunsEveryProviderInOrder) {
  registerIncrement("increment");
  auto model = ScriptedModels::makeModel("increment");
  std::vector<DictionaryFeatureProvider> items;
  for (float v : {1.0f, 2.0f, 3.0f}) items.push_back({{"in", MultiArray::fromFloats({1, 1}, std::vector<float>{v})}});
  ArrayBatchProvider batch(std::move(items));
  // The results come back in provider order, so item 3 with input 3 gives twice = 6.
  auto results = model->predictions(batch);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[2].multiArray("twice")->value(0), 6.0);
  PredictionOptions backed;
  backed.outputBackings.emplace("out", MultiArray({1, 1}, DataType::float32));
  // The [1,1] backing fits the output's ranges, yet the batch call with a backing is still refused
  // as featureMismatch.
  EXPECT_EQ(errorCodeOf([&] { model->predictions(batch, backed); }), MLError::Code::featureMismatch);
  EXPECT_TRUE(model->predictions(ArrayBatchProvider{}).empty());
  // The batch holds 3 items, so index 3 is past the end.
  EXPECT_EQ(errorCodeOf([&] { batch.features(3); }), MLError::Code::outOfBounds);
}

namespace {

// A stateful running sum: state "sum" [1, 2] += in; output "mean" = sum / calls.
void registerAccumulator() {
  ScriptedModel model;
  model.description.inputs = {ModelDescription::arrayFeature("in", DataType::float32, {1, 2})};
  model.description.outputs = {ModelDescription::arrayFeature("scaled", DataType::float32, {1, 2})};
  model.description.states = {ModelDescription::arrayState("sum", DataType::float32, {1, 2})};
  model.predict = [](const ScriptedCall& call) {
    if (call.state == nullptr) throw std::logic_error("stateless call of a stateful script");
    const MultiArray& sum = call.state->buffer("sum");
    MultiArray in = call.input("in");
    MultiArray scaled({1, 2}, DataType::float32);
    for (int64_t i = 0; i < 2; ++i) {
      sum.setValue(i, sum.value(i) + in.value(i));
      // The output is the running sum × 10. Sums of 1, 3 and 6 give 10, 30 and 60.
      scaled.setValue(i, sum.value(i) * 10);
    }
    return DictionaryFeatureProvider{{"scaled", scaled}};
  };
  ScriptedModels::registerScript("accumulator", std::move(model));
}

// A stateless recurrent step whose state travels through its inputs and
// outputs: h_out = h + x, token = (h_out[0] > 25 ? 1 : 0).
void registerStep() {
  ScriptedModel model;
  model.description.inputs = {ModelDescription::arrayFeature("x", DataType::float32, {1, 2}),
                              ModelDescription::arrayFeature("h", DataType::float32, {1, 2})};
  model.description.outputs = {ModelDescription::arrayFeature("h_out", DataType::float32, {1, 2}),
                               ModelDescription::arrayFeature("token", DataType::int32, {1})};
  model.predict = [](const ScriptedCall& call) {
    MultiArray x = call.input("x"), h = call.input("h");
    MultiArray next({1, 2}, DataType::float32);
    for (int64_t i = 0; i < 2; ++i) next.setValue(i, h.value(i) + x.value(i));
    return DictionaryFeatureProvider{
        {"h_out", next}, {"token", MultiArray::fromValues({1}, DataType::int32, {next.value(0) > 25 ? 1.0 : 0.0})}};
  };
  ScriptedModels::registerScript("step", std::move(model));
}

}  // namespace

TEST(ModelPrediction, TwoModelPipelineCarriesStateAcrossPredictions) {
  registerAccumulator();
  registerStep();
  auto encoder = ScriptedModels::makeModel("accumulator");
  auto decoder = ScriptedModels::makeModel("step");

  State stream = encoder->makeState();
  EXPECT_EQ(stream.buffer("sum").values(), (std::vector<double>{0, 0}));
  State other = encoder->makeState();
  MultiArray hidden({1, 2}, DataType::float32);
  PredictionOptions carry;
  carry.outputBackings.emplace("h_out", hidden);  // the step writes its new state over its input

  std::vector<double> tokens;
  for (float chunk : {1.0f, 2.0f, 3.0f}) {
    auto encoded = encoder->prediction(In{{"in", MultiArray::fromFloats({1, 2}, std::vector<float>{chunk, -chunk})}},
                                       stream);
    // hidden is both the h input and the h_out backing, so each step's new state becomes the next
    // step's input without a copy. h[0] goes 10, 40, 100 and the tokens go 0, 1, 1.
    auto decoded = decoder->prediction(In{{"x", *encoded.multiArray("scaled")}, {"h", hidden}}, carry);
    tokens.push_back(decoded.multiArray("token")->value(0));
  }
  // sums 1, 3, 6 → scaled 10, 30, 60 → h 10, 40, 100.
  EXPECT_EQ(stream.buffer("sum").values(), (std::vector<double>{6, -6}));
  EXPECT_EQ(hidden.values(), (std::vector<double>{100, -100}));
  EXPECT_EQ(tokens, (std::vector<double>{0, 1, 1}));
  EXPECT_EQ(other.buffer("sum").values(), (std::vector<double>{0, 0}));  // states are per stream

  DictionaryFeatureProvider input{{"in", MultiArray({1, 2}, DataType::float32)}};
  // A model that declares states refuses a prediction made without a State.
  EXPECT_EQ(errorCodeOf([&] { encoder->prediction(input); }), MLError::Code::featureMismatch);
  State foreign = ScriptedModels::makeModel("accumulator")->makeState();
  // A state from another load of the same script is refused, so a State works only with the model
  // that made it.
  EXPECT_EQ(errorCodeOf([&] { encoder->prediction(input, foreign); }), MLError::Code::featureMismatch);
  // Asking a State for a buffer it lacks is also featureMismatch.
  EXPECT_EQ(errorCodeOf([&] { stream.buffer("cache"); }), MLError::Code::featureMismatch);
}

TEST(ModelPrediction, FunctionsOfOneModelShareAPaddedState) {
  // "write" stores its input at row 1 of the state; "read" returns row 1.
  ScriptedModel model;
  model.description.inputs = {ModelDescription::arrayFeature("x", DataType::float32, {1})};
  // A float16 [2,3] cache with row stride 8 starts row 1 at element 8, so elements 3 to 7 are
  // padding.
  model.description.states = {ModelDescription::arrayState("cache", DataType::float16, {2, 3}, {8, 1})};
  model.predict = [](const ScriptedCall& call) {
    const MultiArray& cache = call.state->buffer("cache");
    if (call.functionName == "write") {
      for (int64_t i = 0; i < 3; ++i) cache.setValue({1, i}, call.input("x").value(0) + double(i));
      return In{};
    }
    MultiArray row({3}, DataType::float32);
    for (int64_t i = 0; i < 3; ++i) row.setValue(i, cache.value({1, i}));
    return In{{"row", row}};
  };
  ScriptedModels::registerScript("two-functions", std::move(model));
  ModelConfiguration writeFunction, readFunction;
  writeFunction.functionName = "write";
  readFunction.functionName = "read";
  auto writer = ScriptedModels::makeModel("two-functions", writeFunction);
  auto reader = ScriptedModels::makeModel("two-functions", readFunction);

  // A state made by the reader is passed to the writer, which shows the two functions share it.
  State state = reader->makeState();
  const MultiArray& cache = state.buffer("cache");
  EXPECT_EQ(cache.strides(), (std::vector<int64_t>{8, 1}));
  EXPECT_FALSE(cache.isContiguous());
  EXPECT_EQ(cache.values(), (std::vector<double>(6, 0.0)));
  writer->prediction(In{{"x", MultiArray::fromValues({1}, DataType::float32, {4})}}, state);
  // read still needs "x" because the description declares it, although the script ignores it for
  // read.
  EXPECT_EQ(reader->prediction(In{{"x", MultiArray({1}, DataType::float32)}}, state).multiArray("row")->values(),
            (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(cache.data<uint16_t>()[8], floatToHalf(4.0f));  // row 1 starts past the padding

  // A single-function load of the script keeps its states to itself.
  State own = ScriptedModels::makeModel("two-functions")->makeState();
  // A load without a function name makes a state that the writer refuses, so only functions loaded
  // with a name share states.
  EXPECT_EQ(errorCodeOf([&] { writer->prediction(In{{"x", MultiArray({1}, DataType::float32)}}, own); }),
            MLError::Code::featureMismatch);
  ScriptedModels::unregisterScript("two-functions");
}
