/*
 * Tests the sample sources and the factory that turns an audio file into a raw temporary file of
 * samples. Factory tests write an input with libsndfile, call makeDiskBackedSource, then inspect
 * the file on disk: folder, name, size, permissions, contents and removal. Failure tests check the
 * error text's prefix and that no temporary file stays behind. Some change process-wide state (log
 * sink, file size limit, SIGXFSZ handling) and put it back before their checks.
 */
#include "TessaroAudio/Shared/AudioSampleSource.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <regex>
#include <unordered_map>

#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/AudioSource.h"
#include "TessaroAudio/Shared/AudioSourceFactory.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/Shared/AudioTestSignals.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

using tolvane::test::errorText;

using tessaro::test::ramp;

// Lists direct entries only, in directory order; callers compare against zero or one expected
// file, so the order never matters.
std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

// A disk-backed source over the given raw samples, written as the factory writes them.
DiskBackedAudioSampleSource rawSource(const fs::path& path, const std::vector<float>& samples) {
  // Input and target are both 16000 Hz mono float, so callers expect the ramp back unchanged; the
  // .wav sits in the same folder the factory writes its raw file to.
  test::writeSoundFile(path.string() + ".wav", 16000, 1, samples, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  auto result = AudioSourceFactory(path.parent_path()).makeDiskBackedSource(path.string() + ".wav", 16000);
  return result.source;
}

}  // namespace

TEST(AudioSampleSource, CopyRulesHoldForBothSources) {
  tolvane::test::TemporaryFolder folder;
  const ArrayAudioSampleSource array(ramp(100));
  const auto disk = rawSource(folder / "ramp", ramp(100));
  ASSERT_EQ(disk.sampleCount(), 100);

  for (const AudioSampleSource* source : {static_cast<const AudioSampleSource*>(&array),
                                          static_cast<const AudioSampleSource*>(&disk)}) {
    // Each case gives offset, count, how many samples must arrive and the ramp value of the first:
    // offset 95 with count 10 copies only 95…99, offset −5 is expected to copy ten samples from
    // sample 0, and a count of zero or below copies nothing.
    struct Case {
      std::int64_t offset, count;
      int copied;
      float first;
    } cases[] = {{-5, 10, 10, 0}, {95, 10, 5, 95}, {100, 10, 0, 0}, {3, 0, 0, 0}, {3, -4, 0, 0}, {40, 2, 2, 40}};
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "offset " << c.offset << " count " << c.count);
      // −7 is a value no ramp sample has, so any write past the copied samples shows up.
      std::vector<float> destination(12, -7.0f);
      source->copySamples(destination.data(), c.offset, c.count);
      for (int i = 0; i < c.copied; ++i) EXPECT_EQ(destination[std::size_t(i)], c.first + float(i));
      for (std::size_t i = std::size_t(c.copied); i < destination.size(); ++i) EXPECT_EQ(destination[i], -7.0f);
    }
  }

  // An empty source asked for four samples must leave the destination untouched.
  const ArrayAudioSampleSource empty({});
  std::vector<float> destination(4, -7.0f);
  empty.copySamples(destination.data(), 0, 4);
  EXPECT_EQ(destination, std::vector<float>(4, -7.0f));
}

TEST(AudioSourceFactory, ConvertsAFileIntoAPrivateRawTemporaryFile) {
  tolvane::test::TemporaryFolder folder;
  const fs::path input = folder / "speech.wav";
  test::writeSoundFile(input, 44100, 2, test::interleave(test::tone(1000, 44100, 2.5, 0.4f), 2),
                       SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const fs::path temporary = folder / "tmp";
  fs::create_directory(temporary);

  const auto result = AudioSourceFactory(temporary).makeDiskBackedSource(input, 16000);
  const auto& source = result.source;
  EXPECT_GT(result.loadDuration, 0.0);
  // 2.5 s at the 16000 Hz target is 40000 samples, with a margin of two.
  EXPECT_NEAR(double(source.sampleCount()), 40000.0, 2.0);

  // The input lives in the parent folder, so the temporary folder must hold exactly the source's
  // file.
  ASSERT_EQ(filesIn(temporary), std::vector<fs::path>{source.fileURL()});
  EXPECT_TRUE(std::regex_match(source.fileURL().filename().string(),
                               std::regex("tessaroaudio-streaming-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-"
                                          "[0-9A-F]{12}\\.raw")));
  // Four bytes per sample and nothing more: 32-bit floats with no header.
  EXPECT_EQ(fs::file_size(source.fileURL()), std::uintmax_t(source.sampleCount()) * 4);
  struct stat info {};
  ASSERT_EQ(::stat(source.fileURL().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::vector<float> samples(std::size_t(source.sampleCount()));
  source.copySamples(samples.data(), 0, source.sampleCount());
  EXPECT_NEAR(test::peakFrequency(samples, 16000), 1000.0, 1.0);
  // A sine of amplitude A at 1000 Hz sampled at 16000 Hz has second differences up to
  // 4A·sin²(π/16) ≈ 0.1522A, so 0.155A passes the smooth tone but not a click at a block join.
  EXPECT_LT(test::largestSecondDifference(samples, 200), 0.4f * 0.155f);

  // The second cleanup must not fail, and the folder ends empty.
  source.cleanup();
  source.cleanup();
  EXPECT_TRUE(filesIn(temporary).empty());
}

TEST(AudioSourceFactory, UsesTheSystemTemporaryFolderByDefault) {
  tolvane::test::TemporaryFolder folder;
  test::writeSoundFile(folder / "a.wav", 16000, 1, test::tone(200, 16000, 0.2), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const auto result = AudioSourceFactory().makeDiskBackedSource(folder / "a.wav", 16000);
  // The default factory writes into TMPDIR, so the test needs it set and removes its file from
  // that shared folder.
  const char* tmpdir = std::getenv("TMPDIR");
  ASSERT_NE(tmpdir, nullptr);
  EXPECT_EQ(result.source.fileURL().parent_path(), fs::path(tmpdir));
  EXPECT_EQ(result.source.sampleCount(), 3200);
  result.source.cleanup();
}

TEST(AudioSourceFactory, TheFileGoesWithTheLastCopyOfItsSource) {
  tolvane::test::TemporaryFolder folder;
  fs::path file;
  {
    auto copy = rawSource(folder / "ramp", ramp(10));
    file = copy.fileURL();
    {
      // Destroying one of two copies must keep the file; it goes only when the last copy leaves
      // scope.
      const auto other = copy;
      EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_TRUE(fs::exists(file));
    std::vector<float> destination(10);
    copy.copySamples(destination.data(), 0, 10);
    EXPECT_EQ(destination, ramp(10));
  }
  EXPECT_FALSE(fs::exists(file));
}

TEST(AudioSourceFactory, OutputBlockSizes) {
  // The expected sizes agree with rounding 16384 × 16000 / input rate up: 16384 × 16000 / 48000 =
  // 5461.3 → 5462, and 1 MHz gives 262.1 → 263.
  EXPECT_EQ(AudioSourceFactory::outputFramesPerBlock(48000, 16000), 5462);
  EXPECT_EQ(AudioSourceFactory::outputFramesPerBlock(8000, 16000), 32768);
  EXPECT_EQ(AudioSourceFactory::outputFramesPerBlock(1000000, 16000), 263);
  EXPECT_EQ(AudioSourceError::failedToAllocateBuffer("Output", 263).what(),
            std::string("Processing failed: Failed to allocate output buffer (263 frames)"));
}

TEST(AudioSourceFactory, FileThatCannotBeOpenedFailsWithTheWrappedReason) {
  tolvane::test::TemporaryFolder folder;
  // The capturing sink replaces the process-wide log so the logged failure can be checked; it is
  // cleared at the end.
  auto sink = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(sink);
  const std::string text =
      errorText([&] { AudioSourceFactory(folder.path()).makeDiskBackedSource(folder / "nothing.wav", 16000); });
  // rfind at position 0 checks that the text starts with this prefix; the reason that follows is
  // not compared.
  EXPECT_EQ(text.rfind("Processing failed: Streaming audio source creation failed: The audio file \"nothing.wav\"", 0), 0u)
      << text;
  EXPECT_TRUE(sink->contains("Streaming audio source creation failed: "));
  EXPECT_TRUE(filesIn(folder.path()).empty());
  platform::setSystemLog(nullptr);
}

TEST(AudioSourceFactory, UnwritableTemporaryFolderFailsBeforeConverting) {
  tolvane::test::TemporaryFolder folder;
  test::writeSoundFile(folder / "a.wav", 16000, 1, test::tone(200, 16000, 0.2), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const fs::path missing = folder / "no-such-folder";
  const std::string text = errorText([&] { AudioSourceFactory(missing).makeDiskBackedSource(folder / "a.wav", 16000); });
  // The message names the raw file the factory tried to create inside the missing folder.
  EXPECT_EQ(text.rfind("Processing failed: Failed to create temporary audio buffer at " + missing.string() +
                           "/tessaroaudio-streaming-",
                       0),
            0u)
      << text;
}

// A conversion that fails half way (the file system refuses further bytes)
// leaves nothing of the user's audio in the temporary folder.
TEST(AudioSourceFactory, FailureHalfWayRemovesTheTemporaryFile) {
  tolvane::test::TemporaryFolder folder;
  test::writeSoundFile(folder / "long.wav", 16000, 1, test::tone(200, 16000, 4.0), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const fs::path temporary = folder / "tmp";
  fs::create_directory(temporary);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
  // process.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;  // the converted audio needs 256 000 bytes
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit and the handler are restored right after the call, before any check, so nothing else
  // in the process stays capped.
  const std::string text = errorText([&] { AudioSourceFactory(temporary).makeDiskBackedSource(folder / "long.wav", 16000); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(text.rfind("Processing failed: Streaming audio source creation failed: writing ", 0), 0u) << text;
  EXPECT_TRUE(filesIn(temporary).empty());
}

TEST(AudioSource, CasesAreDistinctKeys) {
  // AudioSource must be hashable to key an unordered_map, and its two cases must land in separate
  // entries.
  std::unordered_map<AudioSource, int> streams{{AudioSource::microphone, 1}, {AudioSource::system, 2}};
  EXPECT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[AudioSource::microphone], 1);
}
