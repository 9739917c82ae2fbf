// Many threads predicting with one model at once. Run under ThreadSanitizer
// (CTest label "tsan") to prove the runtime adds no data race of its own.

#include "platform/ml/Model.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace platform::ml;

namespace {

constexpr int kThreads = 8;
constexpr int kPredictionsPerThread = 200;

// y = x × 3 + state, and the state "count" of a stateful call counts calls.
ScriptedModel tripler(bool stateful) {
  ScriptedModel model;
  // The first two tests need no call records. The third test switches recording back on to inspect
  // them.
  model.recordInputs = false;
  model.description.inputs = {ModelDescription::arrayFeature("x", DataType::float32, {1, 16})};
  model.description.outputs = {ModelDescription::arrayFeature("y", DataType::float32, {1, 16})};
  if (stateful) model.description.states = {ModelDescription::arrayState("count", DataType::int32, {1})};
  model.predict = [](const ScriptedCall& call) {
    MultiArray x = call.input("x");
    MultiArray y(x.shape(), DataType::float32);
    double offset = 0;
    // call.state is set only when the prediction is given a State. Stateless calls keep offset 0,
    // so y is exactly 3x.
    if (call.state) {
      const MultiArray& count = call.state->buffer("count");
      // The count is raised before it is read, so the first call on a fresh stream adds 1 to each
      // output.
      count.setValue(0, count.value(0) + 1);
      offset = count.value(0);
    }
    const float* in = x.data<float>();
    float* out = y.data<float>();
    for (int i = 0; i < 16; ++i) out[i] = in[i] * 3 + static_cast<float>(offset);
    return DictionaryFeatureProvider{{"y", y}};
  };
  return model;
}

}  // namespace

TEST(ConcurrentPrediction, EightThreadsShareOneLoadedModel) {
  tolvane::test::TemporaryFolder folder;
  auto script = ScriptedModels::registerScript("tripler", tripler(false));
  auto model = Model::load(writeScriptedModel(folder / "Tripler.mlmodelc", "tripler", script->model().description));

  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop variable changes while threads start. The model and
    // the result vectors are shared by reference.
    threads.emplace_back([&, t] {
      // Each thread owns its input, its backing and its options.
      MultiArray x({1, 16}, DataType::float32);
      MultiArray backing({1, 16}, DataType::float32);
      PredictionOptions options;
      options.outputBackings.emplace("y", backing);
      for (int i = 0; i < kPredictionsPerThread; ++i) {
        // The input is unique per thread and iteration, so an output that leaked between threads
        // would fail the check. For example, t = 2 and i = 5 fill 2005, and y must be 6015. The
        // largest value, 7199 × 3, is still exact in float32.
        x.fill(t * 1000 + i);
        // Odd iterations write into the thread's backing and even ones get a fresh output. Both
        // paths therefore run at the same time on one model.
        auto outputs = model->prediction(DictionaryFeatureProvider{{"x", x}}, i % 2 ? options : PredictionOptions{});
        const MultiArray y = *outputs.multiArray("y");
        if (y.value(15) != (t * 1000 + i) * 3.0) ++wrong[t];
        // On odd iterations the output must be the backing array itself. On even iterations it
        // must be a different array.
        if ((i % 2 == 1) != y.isSameArray(backing)) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Each thread writes only its own slot of wrong, so the counters need no lock.
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
  // The script's prediction count, summed over all threads, must lose no call.
  EXPECT_EQ(script->predictionCount(), kThreads * kPredictionsPerThread);
}

// Each thread owns one State stream for the same model. If the streams shared their buffer, the
// counts would mix and no thread would end at exactly 200.
TEST(ConcurrentPrediction, StatesOfConcurrentStreamsStaySeparate) {
  ScriptedModels::registerScript("stateful-tripler", tripler(true));
  auto model = ScriptedModels::makeModel("stateful-tripler");
  std::vector<double> finalCounts(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      State stream = model->makeState();
      MultiArray x({1, 16}, DataType::float32);
      for (int i = 0; i < kPredictionsPerThread; ++i) model->prediction(DictionaryFeatureProvider{{"x", x}}, stream);
      // Only thread t writes finalCounts[t], so the vector needs no lock.
      finalCounts[t] = stream.buffer("count").value(0);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(finalCounts, std::vector<double>(kThreads, kPredictionsPerThread));
}

TEST(ConcurrentPrediction, RecordsAndFailuresAreCountedOnceAcrossThreads) {
  ScriptedModel model = tripler(false);
  model.recordInputs = true;
  // Call numbers run over the whole script, not per thread. So exactly one of the 200 calls,
  // whichever thread makes it, fails as call 37.
  model.failOnPrediction = 37;
  auto script = ScriptedModels::registerScript("recorded-tripler", std::move(model));
  auto loaded = ScriptedModels::makeModel("recorded-tripler");
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      MultiArray x({1, 16}, DataType::float32);
      for (int i = 0; i < 25; ++i) {
        try {
          loaded->prediction(DictionaryFeatureProvider{{"x", x}});
        } catch (const std::exception&) {
          ++failures[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  int total = 0;
  for (int f : failures) total += f;
  // The one failure shows the shared call numbering reached 37 once and only once.
  EXPECT_EQ(total, 1);
  const auto calls = script->calls();
  // The failed call is recorded too, so there are 8 × 25 = 200 records.
  ASSERT_EQ(calls.size(), static_cast<std::size_t>(kThreads * 25));
  std::set<int64_t> numbers;
  std::set<std::thread::id> callers;
  for (const auto& call : calls) {
    numbers.insert(call.number);
    callers.insert(call.thread);
  }
  // 200 distinct numbers whose largest is 200 show that no number was skipped or given out twice
  // under contention.
  EXPECT_EQ(numbers.size(), calls.size());
  EXPECT_EQ(*numbers.rbegin(), kThreads * 25);
  // Every thread appears as a caller, so the records keep the thread of each call.
  EXPECT_EQ(callers.size(), static_cast<std::size_t>(kThreads));
}
