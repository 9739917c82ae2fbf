// One chunk through the segmentation model: input padding and cutting, the
// seven-class powerset and the refusals outside it.

#include "TessaroAudio/Diarizer/Segmentation/SegmentationProcessor.h"

#include "TessaroAudio/Diarizer/Core/DiarizerError.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

using namespace tessaro;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

// A model that records its input and answers `scores` as "segments"
// (rows of `classes` values, one row per frame), in `type`, optionally in
// rows padded to 16 elements.
struct ChunkModel {
  // Builds and registers a scripted model under `name` whose every call returns the same `scores`,
  // so a test steers the processor only through these arguments.
  ChunkModel(const std::string& name, std::vector<int64_t> shape, std::vector<float> scores,
             ml::DataType type = ml::DataType::float32, bool padded = false, std::string outputName = "segments") {
    ml::ScriptedModel model;
    model.predict = [=](const ml::ScriptedCall&) {
      int64_t inner = shape.back();
      // The row stride rounds the class count up to a multiple of 16. For example, 7 classes give
      // a stride of 16, leaving 9 unused elements after each row that the processor has to step
      // over by following the strides.
      const int64_t rowStride = padded ? (inner + 15) / 16 * 16 : inner;
      std::vector<int64_t> storageShape = shape;
      storageShape.back() = rowStride;
      const ml::MultiArray storage(storageShape, type);
      std::vector<int64_t> strides = ml::MultiArray::denseStrides(storageShape);
      // The view keeps the logical `shape` over the larger storage, so writing through it places
      // each frame's scores at the start of its padded row.
      const ml::MultiArray view = ml::MultiArray::view(storage, 0, shape, strides);
      std::vector<double> values(scores.begin(), scores.end());
      view.setValues(values);
      // Naming the output anything other than "segments" lets a test see the processor refuse a
      // model that lacks that output.
      return ml::DictionaryFeatureProvider{{outputName, view}};
    };
    script = ml::ScriptedModels::registerScript(name, model);
    this->model = ml::ScriptedModels::makeModel(name);
  }
  // Reads the "audio" input of the most recent call, which is what the processor actually fed the
  // model after padding or cutting.
  std::vector<float> lastInput() const { return script->calls().back().inputs.multiArray("audio")->floatValues(); }

  std::shared_ptr<ml::ScriptHandle> script;
  std::shared_ptr<ml::Model> model;
};

std::vector<std::vector<float>> rowsOf(const FrameRows& rows) { return rows.nested(); }

TEST(SegmentationProcessorTests, ShortChunksArePaddedAndLongOnesCut) {
  const ChunkModel model("chunk-input", {1, 1, 7}, {0, 1, 0, 0, 0, 0, 0});
  const SegmentationProcessor processor;
  // With a chunk size of 6, three samples are zero-filled at the end, while eight samples are cut
  // to their first 6.
  processor.getSegments(std::vector<float>{1, 2, 3}, *model.model, 6);
  EXPECT_EQ(model.lastInput(), (std::vector<float>{1, 2, 3, 0, 0, 0}));
  processor.getSegments(std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}, *model.model, 6);
  EXPECT_EQ(model.lastInput(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(SegmentationProcessorTests, ClassesDecodeThroughTheSevenEntryPowerset) {
  // Frames won by classes 0 to 6, then a tie of 2 and 4 (the lower wins).
  std::vector<float> scores;
  for (int winner = 0; winner < 7; ++winner)
    for (int c = 0; c < 7; ++c) scores.push_back(c == winner ? 1.0f : 0.0f);
  // Frame 7 scores classes 2 and 4 equally at 2.0; its expected row is class 2's, so a tie goes to
  // the lower class index.
  for (int c = 0; c < 7; ++c) scores.push_back(c == 2 || c == 4 ? 2.0f : 0.0f);
  // Class 0 means no speaker, classes 1 to 3 mean one speaker each, and classes 4 to 6 mean the
  // pairs {0,1}, {0,2} and {1,2}.
  const std::vector<std::vector<float>> expected{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                 {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {0, 1, 0}};
  // Each model needs its own script name because registration is keyed by name.
  int counter = 0;
  // The decoding must not depend on element type or row padding; the scores 0, 1 and 2 are exact
  // in float16.
  for (auto type : {ml::DataType::float32, ml::DataType::float16}) {
    for (bool padded : {false, true}) {
      const ChunkModel model("chunk-classes-" + std::to_string(counter++), {1, 8, 7}, scores, type, padded);
      const auto result = SegmentationProcessor().getSegments(std::vector<float>(16, 0.5f), *model.model, 16);
      ASSERT_EQ(result.segments.size(), 1u);
      EXPECT_EQ(rowsOf(result.segments[0]), expected) << counter;
      // The raw model answer is handed back alongside the decoded rows.
      EXPECT_TRUE(result.featureProvider.multiArray("segments").has_value());
    }
  }
}

TEST(SegmentationProcessorTests, OutputsOutsideThePowersetAreRefused) {
  // The answer is named "other", so the model has no "segments" output at all.
  const ChunkModel missing("chunk-missing", {1, 2, 7}, std::vector<float>(14, 0), ml::DataType::float32, false, "other");
  EXPECT_EQ(errorText([&] { SegmentationProcessor().getSegments(std::vector<float>(4), *missing.model, 4); }),
            "Processing failed: Missing segments output from segmentation model");

  const ChunkModel flat("chunk-flat", {2, 7}, std::vector<float>(14, 0));
  EXPECT_EQ(errorText([&] { SegmentationProcessor().getSegments(std::vector<float>(4), *flat.model, 4); }),
            "Processing failed: Segmentation output of shape [2, 7] has fewer than three dimensions");

  // Rows hold 8 values each, so index 1 is frame 0 class 1 and index 8 + 7 = 15 is frame 1 class
  // 7.
  std::vector<float> eightClasses(16, 0.0f);
  eightClasses[1] = 1;        // frame 0: class 1
  eightClasses[8 + 7] = 1;    // frame 1: class 7
  const ChunkModel wide("chunk-wide", {1, 2, 8}, eightClasses);
  EXPECT_EQ(errorText([&] { SegmentationProcessor().getSegments(std::vector<float>(4), *wide.model, 4); }),
            "Processing failed: Segmentation output of shape [1, 2, 8] picks class 7 in frame 1, outside the 7 "
            "powerset classes");
  // Moving frame 1's winner to class 3 shows that an eighth column is accepted as long as no frame
  // picks it.
  eightClasses[8 + 7] = 0;
  eightClasses[8 + 3] = 1;
  const ChunkModel wideButInside("chunk-wide-inside", {1, 2, 8}, eightClasses);
  EXPECT_EQ(rowsOf(SegmentationProcessor().getSegments(std::vector<float>(4), *wideButInside.model, 4).segments[0]),
            (std::vector<std::vector<float>>{{1, 0, 0}, {0, 0, 1}}));
}

TEST(SegmentationProcessorTests, ConversionOfListsKeepsEmptyRowsAndEmptyBatches) {
  // The shape string is used only in error text; an empty batch converts to an empty list.
  EXPECT_TRUE(SegmentationProcessor::powersetConversion({}, "[]").empty());
  // Two frames with a single class value each: class 0 always wins, so both frames decode to no
  // speaker.
  const FrameRows single = FrameRows::fromRows({{5}, {2}});
  EXPECT_EQ(rowsOf(SegmentationProcessor::powersetConversion({single}, "[1, 2, 1]")[0]),
            (std::vector<std::vector<float>>{{0, 0, 0}, {0, 0, 0}}));
  // Three frames with no class values still give three all-zero rows rather than an error.
  const FrameRows none(3, 0);
  EXPECT_EQ(rowsOf(SegmentationProcessor::powersetConversion({none}, "[1, 3, 0]")[0]),
            (std::vector<std::vector<float>>(3, std::vector<float>(3, 0.0f))));
}

}  // namespace
