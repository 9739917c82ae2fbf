// Whole runs of the offline diarizer over a minute of three synthetic
// speakers: espeak-ng speaks different sentences in three voices, laid on a
// 16 kHz timeline with pauses and one 1.5 s overlap. The scripted models are
// keyed to that timeline, so what the run must get right is everything
// between them: windows, streams, clustering, assignment and turns. Scored by
// the diarization error rate against the timeline; a run keyed to a shuffled
// timeline must score badly, so the check can fail.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"
#include "TessaroAudio/Shared/AudioSourceFactory.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/Diarizer/Offline/Core/DiarizationErrorRate.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// Sample rate of the synthetic timeline, and the rate sox is asked to produce.
constexpr int64_t rate = 16000;

// An espeak-ng voice variant and pitch, with the five sentences that speaker says in turn.
struct Voice {
  const char* variant;
  int pitch;
  std::vector<const char*> sentences;
};

// The speaker index is the position in this array. makeMix has each speaker talk exactly five
// times, using up all five of its sentences.
const Voice voices[3] = {
    {"en+m3", 25,
     {"The harbour opens at dawn and the boats leave before the fog lifts.",
      "Please bring the blue folder to the meeting on Thursday.",
      "We measured the river twice last spring, once at the old mill and once below the bridge, and the numbers "
      "still disagree.",
      "After the storm the road was closed for three days.",
      "Everyone in the village remembers the winter when the lake froze solid."}},
    {"en+f3", 80,
     {"My sister planted tomatoes along the southern wall of the garden.",
      "Nobody expected the concert to sell out within an hour.",
      "The library keeps its oldest maps in a cold quiet room.",
      "Turn left at the bakery and walk until you see the fountain.",
      "The museum will reopen next month with a new wing for modern sculpture."}},
    {"en+m7", 50,
     {"Seven engineers repaired the bridge in less than a week.",
      "Our train was late again because of a signal failure.",
      "The recipe needs two eggs, a little flour and some patience.",
      "He painted the fence green even though everyone wanted white.",
      "Bring warm clothes, because the evenings in the mountains get very cold."}},
};

// A sentence as 16 kHz mono floats with its silent ends cut off; empty when
// espeak-ng or sox is missing.
std::vector<float> speak(const fs::path& folder, const Voice& voice, const char* sentence) {
  // Both files are overwritten on every call, so calls sharing one folder must not run at the same
  // time.
  const fs::path wav = folder / "sentence.wav";
  const fs::path raw = folder / "sentence.raw";
  // The sentence is placed inside single quotes in a shell command, so it must contain no single
  // quote; none of the sentences above does.
  const std::string command = "espeak-ng -v " + std::string(voice.variant) + " -p " + std::to_string(voice.pitch) +
                              " -w '" + wav.string() + "' '" + sentence + "' && sox '" + wav.string() +
                              "' -r 16000 -c 1 -e floating-point -b 32 -t raw '" + raw.string() + "'";
  // If either tool fails, the result is empty. makeMix then returns an empty mix and every test
  // skips.
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // The raw file holds 32-bit floats of 4 bytes each; a trailing partial sample is dropped by the
  // division.
  std::vector<float> samples(bytes.size() / 4);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
  // Trims to the span from the first sample louder than 0.01 to one past the last such sample. A
  // clip with no loud sample becomes empty.
  const auto loud = [](float v) { return std::abs(v) > 0.01f; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  return first < last ? std::vector<float>(first, last) : std::vector<float>{};
}

struct Mix {
  std::vector<float> samples;
  std::vector<test::SpeakerTurn> turns;  // the reference, overlap included
};

// Fifteen turns of the three voices with pauses of 0.4 to 1.1 s; the eighth
// turn starts 1.5 s before the long seventh one ends.
Mix makeMix(const fs::path& folder) {
  // Each speaker appears five times, matching its five sentences; used counts how many each has
  // spoken.
  static constexpr int order[15] = {0, 1, 2, 1, 0, 2, 0, 1, 2, 0, 2, 1, 0, 1, 2};
  // The gap before each turn. Entry 0 is ignored because the first turn starts at the cursor, 0.3
  // s. The -1.5 at index 7 starts the eighth turn 1.5 s before the seventh ends.
  static constexpr double pauses[15] = {0.5, 0.7, 0.4, 0.9, 0.6, 1.1, 0.5, -1.5, 0.8, 0.5, 0.7, 0.6, 0.9, 0.4, 0.7};
  Mix mix;
  int used[3] = {0, 0, 0};
  double cursor = 0.3;
  for (int i = 0; i < 15; ++i) {
    const int speaker = order[i];
    const std::vector<float> speech = speak(folder, voices[speaker], voices[speaker].sentences[used[speaker]++]);
    if (speech.empty()) return {};
    const double seconds = static_cast<double>(speech.size()) / rate;
    // For example, if the first turn starts at 0.3 s and lasts 3.0 s, the second turn starts at
    // 3.3 + 0.7 = 4.0 s.
    const double start = i == 0 ? cursor : cursor + pauses[i];
    mix.turns.push_back({speaker, start, start + seconds});
    const auto first = static_cast<std::size_t>(std::llround(start * rate));
    // The buffer grows only as far as each turn reaches. Turns are added into it, so overlapping
    // samples sum.
    if (mix.samples.size() < first + speech.size()) mix.samples.resize(first + speech.size(), 0.0f);
    for (std::size_t k = 0; k < speech.size(); ++k) mix.samples[first + k] += 0.7f * speech[k];
    cursor = start + seconds;
  }
  // One second of silence after the last turn.
  mix.samples.resize(mix.samples.size() + rate, 0.0f);
  // A seeded noise floor keeps every window unlike every other.
  std::mt19937 generator(5);
  // generator() / 2^32 lies in [0, 1), so this adds uniform noise of at most ±0.01 to every
  // sample.
  for (float& sample : mix.samples) sample += (static_cast<float>(generator()) / 4294967296.0f - 0.5f) * 0.02f;
  return mix;
}

// The timeline the scripted models believe: one speaker per sample, the later
// turn where two overlap.
std::shared_ptr<test::LabelledRecording> keyedRecording(std::vector<float> samples,
                                                        const std::vector<test::SpeakerTurn>& turns) {
  auto recording = std::make_shared<test::LabelledRecording>();
  recording->samples = std::move(samples);
  // -1 marks samples that no turn covers.
  recording->speakers.assign(recording->samples.size(), -1);
  for (const auto& turn : turns) {
    const auto first = static_cast<std::size_t>(std::llround(turn.startSeconds * rate));
    // The end is clamped to the recording length, and turns are written in order, so inside an
    // overlap the later turn overwrites the earlier one.
    const auto last = std::min(recording->samples.size(), static_cast<std::size_t>(std::llround(turn.endSeconds * rate)));
    for (std::size_t i = first; i < last; ++i) recording->speakers[i] = static_cast<int8_t>(turn.speaker);
  }
  return recording;
}

// Reference speakers are named R0 to R2, unlike the result's ids. The diarization error rate is
// scored under the best mapping between the two sets of names.
std::vector<test::ScoredTurn> reference(const std::vector<test::SpeakerTurn>& turns) {
  std::vector<test::ScoredTurn> scored;
  for (const auto& turn : turns) scored.push_back({"R" + std::to_string(turn.speaker), turn.startSeconds, turn.endSeconds});
  return scored;
}

// The result's segments, passed to the scorer with their ids and times unchanged.
std::vector<test::ScoredTurn> found(const DiarizationResult& result) {
  std::vector<test::ScoredTurn> scored;
  for (const auto& segment : result.segments) {
    scored.push_back({segment.speakerId, segment.startTimeSeconds, segment.endTimeSeconds});
  }
  return scored;
}

std::set<std::string> speakersOf(const DiarizationResult& result) {
  std::set<std::string> speakers;
  for (const auto& segment : result.segments) speakers.insert(segment.speakerId);
  return speakers;
}

class OfflineDiarizerEndToEndTests : public testing::Test {
protected:
  // The mix is synthesised once for the whole suite and shared. The scratch folder is removed when
  // this function returns, after the samples are already in memory.
  static void SetUpTestSuite() {
    tolvane::test::TemporaryFolder scratch;
    mix = new Mix(makeMix(scratch.path()));
  }
  static void TearDownTestSuite() {
    delete mix;
    mix = nullptr;
  }
  void SetUp() override {
    // An empty mix means synthesis failed, and every test in the suite skips.
    if (mix->samples.empty()) GTEST_SKIP() << "espeak-ng or sox is missing (scripts/setup installs them)";
  }

  static OfflineDiarizerManager managerFor(const test::ScriptedDiarizer& kit, OfflineDiarizerConfig config) {
    OfflineDiarizerManager manager(std::move(config));
    manager.initialize(kit.models());
    return manager;
  }

  // A good run finds exactly three speakers in its segments, scores a diarization error rate of at
  // most 6%, and builds a speaker database with three entries.
  void expectGood(const DiarizationResult& result, const std::string& label) {
    EXPECT_EQ(speakersOf(result).size(), 3u) << label;
    const double der = test::diarizationErrorRate(reference(mix->turns), found(result));
    EXPECT_LE(der, 0.06) << label;
    ASSERT_TRUE(result.speakerDatabase) << label;
    EXPECT_EQ(result.speakerDatabase->size(), 3u) << label;
  }

  static Mix* mix;
  test::CapturedLog log;
};

Mix* OfflineDiarizerEndToEndTests::mix = nullptr;

// Each turn lasts 2 to 8 s. The eighth turn was placed exactly 1.5 s before the seventh ended, so
// the difference is 1.5 up to rounding.
TEST_F(OfflineDiarizerEndToEndTests, TheTimelineIsAboutAMinuteWithPausesAndOneOverlap) {
  const double seconds = static_cast<double>(mix->samples.size()) / rate;
  EXPECT_GT(seconds, 45.0);
  EXPECT_LT(seconds, 75.0);
  for (const auto& turn : mix->turns) {
    EXPECT_GE(turn.endSeconds - turn.startSeconds, 2.0);
    EXPECT_LE(turn.endSeconds - turn.startSeconds, 8.0);
  }
  EXPECT_NEAR(mix->turns[6].endSeconds - mix->turns[7].startSeconds, 1.5, 1e-9);
}

TEST_F(OfflineDiarizerEndToEndTests, SamplesInMemoryAndACallersSourceFindTheThreeSpeakers) {
  const auto recording = keyedRecording(mix->samples, mix->turns);
  const test::ScriptedDiarizer kit(recording, {.recordInputs = false, .pldaScale = 1.0f});
  // One manager serves two runs: samples in memory report 0 s of loading, while the caller's 0.75
  // s is passed through for a source. Chunk embeddings stay absent under the default config.
  OfflineDiarizerManager manager = managerFor(kit, OfflineDiarizerConfig::defaultConfig);

  const DiarizationResult fromAudio = manager.process(mix->samples);
  expectGood(fromAudio, "audio");
  ASSERT_TRUE(fromAudio.timings);
  EXPECT_EQ(fromAudio.timings->audioLoadingSeconds, 0.0);
  EXPECT_FALSE(fromAudio.chunkEmbeddings);
  // Segments must be exclusive and in start order, so even the 1.5 s overlap is given to one
  // speaker.
  for (std::size_t i = 1; i < fromAudio.segments.size(); ++i) {
    // Exclusive turns, in start order.
    EXPECT_LE(fromAudio.segments[i - 1].endTimeSeconds, fromAudio.segments[i].startTimeSeconds);
  }

  const DiarizationResult fromSource =
      manager.process(std::make_shared<ArrayAudioSampleSource>(mix->samples), 0.75);
  expectGood(fromSource, "source");
  EXPECT_EQ(fromSource.timings->audioLoadingSeconds, 0.75);
}

TEST_F(OfflineDiarizerEndToEndTests, SpeakerCountsGivenOrBoundedStillFindThree) {
  const auto recording = keyedRecording(mix->samples, mix->turns);
  const test::ScriptedDiarizer kit(recording, {.recordInputs = false, .pldaScale = 1.0f});
  // Both an exact count of 3 and the bounds 2 to 4 admit the true count, so neither should change
  // the outcome.
  OfflineDiarizerManager exact = managerFor(kit, OfflineDiarizerConfig::defaultConfig.withSpeakers(3));
  expectGood(exact.process(mix->samples), "exactly 3");
  OfflineDiarizerManager bounded = managerFor(kit, OfflineDiarizerConfig::defaultConfig.withSpeakers(2, 4));
  expectGood(bounded.process(mix->samples), "2 to 4");
}

TEST_F(OfflineDiarizerEndToEndTests, AStereoFileAt44kHzIsConvertedAndItsTemporaryFileRemoved) {
  tolvane::test::TemporaryFolder folder;
  const fs::path raw = folder / "mix.raw";
  const fs::path wav = folder / "mix.wav";
  {
    std::ofstream out(raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mix->samples.data()), static_cast<std::streamsize>(mix->samples.size() * 4));
  }
  // The mix goes out as raw floats and sox turns it into a 44.1 kHz, stereo, 16-bit WAV.
  const std::string command = "sox -t raw -r 16000 -c 1 -e floating-point -b 32 '" + raw.string() + "' -r 44100 -c 2 -b 16 '" +
                              wav.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  // The models are keyed to the samples the file turns back into.
  const AudioSourceFactory factory(folder / "converted");
  fs::create_directories(folder / "converted");
  // Converting back to 16 kHz mono does not give the original samples, so the models are keyed to
  // the round-tripped samples instead.
  const auto converted = factory.makeDiskBackedSource(wav, rate);
  std::vector<float> samples(static_cast<std::size_t>(converted.source.sampleCount()));
  converted.source.copySamples(samples.data(), 0, converted.source.sampleCount());
  converted.source.cleanup();
  const auto recording = keyedRecording(std::move(samples), mix->turns);
  const test::ScriptedDiarizer kit(recording, {.recordInputs = false, .pldaScale = 1.0f});
  OfflineDiarizerManager manager = managerFor(kit, OfflineDiarizerConfig::defaultConfig);

  // Files in the system temporary folder with the stream prefix; they are compared before and
  // after each run.
  const auto temporaryFiles = [] {
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
      if (entry.path().filename().string().starts_with("tessaroaudio-streaming-")) files.insert(entry.path());
    }
    return files;
  };
  const auto before = temporaryFiles();
  const DiarizationResult result = manager.process(wav);
  expectGood(result, "file");
  EXPECT_GT(result.timings->audioLoadingSeconds, 0.0);
  EXPECT_EQ(temporaryFiles(), before);

  // A run that fails in clustering (its export cannot be written) leaves no
  // sample file behind either.
  OfflineDiarizerConfig exporting;
  // An export path under a folder that does not exist makes clustering throw.
  exporting.exportSettings.embeddingsPath = (folder / "missing" / "embeddings.json").string();
  OfflineDiarizerManager failing = managerFor(kit, exporting);
  EXPECT_THROW(failing.process(wav), std::system_error);
  EXPECT_EQ(temporaryFiles(), before);
}

TEST_F(OfflineDiarizerEndToEndTests, ModelsKeyedToAShuffledTimelineScoreBadly) {
  std::vector<test::SpeakerTurn> shuffled = mix->turns;
  // Each turn gets a different speaker from the one who spoke it, so the models' timeline
  // disagrees with the reference.
  static constexpr int relabel[15] = {2, 0, 1, 0, 1, 0, 2, 2, 1, 1, 0, 2, 1, 2, 0};
  for (std::size_t i = 0; i < shuffled.size(); ++i) shuffled[i].speaker = relabel[i];
  const auto recording = keyedRecording(mix->samples, shuffled);
  const test::ScriptedDiarizer kit(recording, {.recordInputs = false, .pldaScale = 1.0f});
  OfflineDiarizerManager manager = managerFor(kit, OfflineDiarizerConfig::defaultConfig);
  const double der = test::diarizationErrorRate(reference(mix->turns), found(manager.process(mix->samples)));
  // A rate above 30% shows the 6% bound used in the other tests is not met by chance.
  EXPECT_GT(der, 0.30);
}

}  // namespace
