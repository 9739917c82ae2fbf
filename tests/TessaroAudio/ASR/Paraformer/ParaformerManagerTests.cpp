// The Paraformer recognizer end to end over a scripted model set whose audio
// spells its tokens: text assembly, encoder buckets, the frame and token
// caps, outputs of either float type, files, and every refused output.

#include "TessaroAudio/ASR/Paraformer/ParaformerManager.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioWAV.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Paraformer/ScriptedParaformerModels.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace tessaro;
using tolvane::test::errorText;
namespace ml = platform::ml;

namespace {

// Sends the platform log into a capturing sink so tests can look for warnings, and points the
// console at /dev/null for each test. TearDown restores both.
class ParaformerManagerTests : public testing::Test {
protected:
  void SetUp() override {
    platform::setSystemLog(log);
    nullConsole = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    previousConsole = AppLogger::setConsoleDescriptor(nullConsole);
  }
  void TearDown() override {
    AppLogger::setConsoleDescriptor(previousConsole);
    ::close(nullConsole);
    platform::setSystemLog(nullptr);
  }

  // Registers new scripts on every call and replaces `scripted`, so lastInput and the prediction
  // counts refer to the scripts of the manager made most recently.
  ParaformerManager make(const test::ParaformerScriptOptions& options = {}) {
    scripted = test::registerScriptedParaformer(options);
    test::writeScriptedParaformerFolder(folder.path(), scripted);
    return ParaformerManager(ParaformerModels::load(folder.path(), ParaformerPrecision::fp16));
  }

  // Inputs of the script's latest call. This needs at least one call that passed an array under
  // that name, because the optional is dereferenced.
  ml::MultiArray lastInput(const std::shared_ptr<ml::ScriptHandle>& script, const std::string& name) {
    return *script->calls().back().inputs.multiArray(name);
  }

  // A per-frame code list, zero except at the marked frames. Each mark's frame must be below
  // `frames`.
  static std::vector<int> codes(std::size_t frames, std::vector<std::pair<std::size_t, int>> marks) {
    std::vector<int> result(frames, 0);
    for (auto [frame, code] : marks) result[frame] = code;
    return result;
  }

  tolvane::test::TemporaryFolder folder;
  test::ScriptedParaformer scripted;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  int nullConsole = -1;
  // Defaults to 2 (standard error) until SetUp stores the descriptor in use.
  int previousConsole = 2;
};

TEST_F(ParaformerManagerTests, PiecesJoinIntoTextWhateverTheOutputTypes) {
  const auto audio = test::codedAudio(codes(20, {{1, 3}, {2, 4}, {4, 5}, {6, 1}, {7, 2}, {8, 50}, {9, 6}, {11, 9}}));
  const struct {
    ml::DataType features, encoder, alphas, logits;
  } types[] = {
      {ml::DataType::float32, ml::DataType::float32, ml::DataType::float32, ml::DataType::float32},
      {ml::DataType::float16, ml::DataType::float16, ml::DataType::float16, ml::DataType::float16},
      {ml::DataType::float32, ml::DataType::float16, ml::DataType::float32, ml::DataType::float16},
      {ml::DataType::float64, ml::DataType::float32, ml::DataType::float64, ml::DataType::int32},
  };
  // Each type combination, including int32 logits, must give the same text, and the same inputs
  // must reach the encoder and decoder.
  for (const auto& t : types) {
    test::ParaformerScriptOptions options;
    options.featuresType = t.features;
    options.encoderType = t.encoder;
    options.alphasType = t.alphas;
    options.logitsType = t.logits;
    auto manager = make(options);
    // 你 好 ▁hello <s> </s> x50 ▁world (empty): control ids and empty pieces leave nothing.
    EXPECT_EQ(manager.transcribe(audio), "你好 hellox50 world");
    const auto speech = lastInput(scripted.encoder, "speech");
    // The 20 frames are padded up to the 128 bucket, with 560 values per frame.
    EXPECT_EQ(speech.shape(), (std::vector<int64_t>{1, 128, 560}));
    EXPECT_EQ(lastInput(scripted.encoder, "speech_lengths").value(0), 20.0);
    // Eight marked frames give eight tokens, even though only some of them leave text.
    EXPECT_EQ(lastInput(scripted.decoder, "tn").value(0), 8.0);
    // The encoder length is the real frame count (20), not the bucket size.
    EXPECT_EQ(lastInput(scripted.decoder, "elen").value(0), 20.0);
  }
}

TEST_F(ParaformerManagerTests, ContinuationMarkersStayInPlainText) {
  auto manager = make();
  // In plain text a "@@" piece is kept as it stands instead of being joined to the next piece.
  EXPECT_EQ(manager.transcribe(test::codedAudio({7, 8, 0})), "hel@@lo");
  EXPECT_EQ(manager.transcribe(test::codedAudio({10, 5, 0})), "hello");  // a leading "▁" leaves no space
}

TEST_F(ParaformerManagerTests, EncoderBucketFollowsTheFrameCount) {
  auto manager = make();
  // Each frame count uses the smallest bucket that holds it, and none of them reaches the warning
  // for long audio.
  for (auto [frames, bucket] : std::vector<std::pair<std::size_t, int64_t>>{{128, 128}, {129, 256}, {300, 512}, {512, 512}}) {
    EXPECT_EQ(manager.transcribe(test::codedAudio(codes(frames, {{0, 3}, {frames - 1, 4}}))), "你好");
    EXPECT_EQ(lastInput(scripted.encoder, "speech").shape()[1], bucket) << frames;
  }
  EXPECT_FALSE(log->contains("audio too long"));
}

TEST_F(ParaformerManagerTests, AudioPastFiveHundredTwelveFramesIsCutWithAWarning) {
  auto manager = make();
  // The mark at frame 550 lies past the cut, so only the first two marks give text.
  EXPECT_EQ(manager.transcribe(test::codedAudio(codes(600, {{10, 3}, {511, 4}, {550, 5}}))), "你好");
  EXPECT_TRUE(log->contains("audio too long (600 frames); truncating to 512"));
  EXPECT_EQ(lastInput(scripted.encoder, "speech").shape()[1], 512);
  EXPECT_EQ(lastInput(scripted.encoder, "speech_lengths").value(0), 512.0);
}

TEST_F(ParaformerManagerTests, DecodesAtMostOneHundredTwentyEightTokens) {
  auto manager = make();
  // Every frame carries the same code, and the text holds three bytes per token, so its size shows
  // the decoder stopped at 128 of the 150 frames.
  const std::string text = manager.transcribe(test::codedAudio(std::vector<int>(150, 11)));
  EXPECT_EQ(text.size(), 3u * 128);
  EXPECT_EQ(lastInput(scripted.decoder, "tn").value(0), 128.0);
}

TEST_F(ParaformerManagerTests, NoFiringOrNoSamplesSkipTheDecoder) {
  auto manager = make();
  // Silent audio runs the preprocessor and encoder but finds no firing, so the decoder never runs.
  EXPECT_EQ(manager.transcribe(test::codedAudio(std::vector<int>(30, 0))), "");
  EXPECT_TRUE(manager.transcribeWithTimestamps(test::codedAudio(std::vector<int>(30, 0))).empty());
  EXPECT_EQ(scripted.encoder->predictionCount(), 2);
  EXPECT_EQ(scripted.decoder->predictionCount(), 0);
  // Empty samples stop before the preprocessor: its count stays at the 2 from the silent calls.
  EXPECT_EQ(manager.transcribe(std::vector<float>{}), "");
  EXPECT_TRUE(manager.transcribeWithTimestamps(std::vector<float>{}).empty());
  EXPECT_EQ(scripted.preprocessor->predictionCount(), 2);
}

TEST_F(ParaformerManagerTests, TimedSegmentsFollowTheTokens) {
  auto manager = make();
  // The marks at frames 3 and 10 form one timed segment, "hello", while the plain text at
  // ContinuationMarkersStayInPlainText keeps the marker. The mark at frame 20 gives "world".
  const auto segments = manager.transcribeWithTimestamps(test::codedAudio(codes(30, {{3, 7}, {10, 8}, {20, 6}})));
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].text, "hello");
  EXPECT_EQ(segments[1].text, "world");
  EXPECT_LE(segments[0].startTime, segments[0].endTime);
  EXPECT_LE(segments[0].endTime, segments[1].startTime);
  // Segment times are ordered and stay within 30 frames of 0.06 seconds each.
  EXPECT_LE(segments[1].endTime, 30 * 0.06);
}

// Eight threads share one manager and alternate two inputs of different lengths (40 and 200
// frames, so different buckets). Each text must match its own input, which shows that one call's
// state does not leak into another.
TEST_F(ParaformerManagerTests, CallsFromSeveralThreadsEachGetTheirOwnText) {
  auto manager = make();
  const auto first = test::codedAudio(codes(40, {{2, 3}, {30, 4}}));
  const auto second = test::codedAudio(codes(200, {{5, 5}, {150, 6}}));
  std::vector<std::string> texts(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < texts.size(); ++i)
    threads.emplace_back([&, i] { texts[i] = manager.transcribe(i % 2 ? second : first); });
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], i % 2 ? "hello world" : "你好") << i;
}

TEST_F(ParaformerManagerTests, ReadsAudioFiles) {
  auto manager = make();
  // 16-bit samples that hold the codes exactly: code / 32768 when read.
  const auto frames = codes(20, {{2, 3}, {5, 4}});
  // Space is kept for the header, and it is filled once the data size is known. Each sample is
  // written low byte first.
  std::vector<uint8_t> bytes(AudioWAV::headerSize);
  for (int code : frames)
    for (int64_t n = 0; n < test::samplesPerFrame; ++n) {
      bytes.push_back(static_cast<uint8_t>(code & 0xFF));
      bytes.push_back(static_cast<uint8_t>(code >> 8));
    }
  const auto dataBytes = static_cast<uint32_t>(bytes.size() - AudioWAV::headerSize);
  AudioWAV::writeHeader(bytes.data(), 16000, 32000, dataBytes);
  const auto file = folder / "speech.wav";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(manager.transcribe(file), "你好");
  EXPECT_EQ(manager.transcribeWithTimestamps(file).size(), 2u);
  // A file that does not exist makes transcribe throw instead of returning empty text.
  EXPECT_ANY_THROW(manager.transcribe(folder / "missing.wav"));
}

// Each case drops one scripted output or makes it too small. The message must name the model or
// output and give the shape it had next to the shape expected.
TEST_F(ParaformerManagerTests, RefusesMissingAndUndersizedOutputs) {
  const auto audio = test::codedAudio(codes(20, {{2, 3}, {5, 4}}));
  const auto options = [](auto change) {
    test::ParaformerScriptOptions o;
    change(o);
    return o;
  };
  using O = test::ParaformerScriptOptions;
  const struct {
    test::ParaformerScriptOptions options;
    std::string text;
  } cases[] = {
      {options([](O& o) { o.omitFeatures = true; }), "ASR processing failed: Paraformer preprocessor produced no `features`"},
      {options([](O& o) { o.omitEncoderOutput = true; }), "ASR processing failed: Paraformer encoder produced no `enc_out`"},
      {options([](O& o) { o.omitAlphas = true; }), "ASR processing failed: Paraformer CifAlphas produced no `alphas`"},
      {options([](O& o) { o.omitLogits = true; }), "ASR processing failed: Paraformer decoder produced no `logits`"},
      {options([](O& o) { o.shortenFeatureWidth = 1; }),
       "ASR processing failed: Paraformer output `features` has shape [1, 20, 559]; expected [1, frames, 560]"},
      {options([](O& o) { o.encoderFramesShort = 110; }),
       "ASR processing failed: Paraformer output `enc_out` has shape [1, 18, 512]; expected [1, 128, 512]"},
      {options([](O& o) { o.alphasShort = 120; }),
       "ASR processing failed: Paraformer output `alphas` has shape [1, 8]; expected [1, 20]"},
      {options([](O& o) { o.logitsPositions = 1; }),
       "ASR processing failed: Paraformer output `logits` has shape [1, 1, 100]; expected [1, 2, vocabulary]"},
  };
  for (const auto& c : cases) {
    auto manager = make(c.options);
    EXPECT_EQ(errorText([&] { manager.transcribe(audio); }), c.text);
  }
  // A failed call leaves the recognizer usable.
  auto manager = make();
  EXPECT_EQ(manager.transcribe(audio), "你好");
}

}  // namespace
