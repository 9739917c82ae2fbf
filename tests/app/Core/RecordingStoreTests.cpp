/*
 * Checks RecordingStore, which saves float samples as 16-bit WAV files named by local time in a
 * folder under a rooted folder tree, keeps only the newest recordings, and reads files back
 * through a chunk-walking loader. The fixture pins the time zone to UTC and passes the clock
 * through a pointer so a test can move time between saves. Helpers build WAV bytes by hand to
 * reach layouts wavData does not produce. Malformed or missing files are expected to throw
 * RecordingReadError carrying a kind, a user-facing message and a detail naming the file.
 */
#include "app/Core/RecordingStore.h"

#include "app/Core/WavData.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class RecordingStoreTest : public testing::Test {
protected:
  void SetUp() override {
    // File names use local time, so fixing the zone to UTC makes them predictable; tzset makes the
    // C library reread TZ.
    setenv("TZ", "UTC", 1);
    tzset();
  }

  RecordingStore storeAt(system_clock::time_point* now) {
    // The lambda captures the pointer, not the time, so moving *now later changes what each save
    // sees; the pointed-to value must outlive the store.
    return RecordingStore(folders, [now] { return *now; });
  }

  static void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }

  // Little-endian, low byte first: 40 becomes 40, 0, 0, 0.
  static std::vector<std::uint8_t> le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  }

  // RIFF header, a chunk "LIST" of `extraSize` bytes (plus pad), then "data".
  static std::vector<std::uint8_t> withExtraChunk(std::uint32_t extraSize, std::uint32_t declaredData,
                                                  const std::vector<std::int16_t>& samples) {
    // The RIFF size is left at zero and there is no fmt chunk; the cases that read samples back
    // show the loader needs neither.
    std::vector<std::uint8_t> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T'};
    auto size = le32(extraSize);
    bytes.insert(bytes.end(), size.begin(), size.end());
    // An odd-sized chunk is followed by one pad byte, so a 27-byte body takes 28 bytes of 0x7F
    // filler that the loader must skip.
    bytes.insert(bytes.end(), extraSize + (extraSize & 1), 0x7F);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    size = le32(declaredData);
    bytes.insert(bytes.end(), size.begin(), size.end());
    // Samples go low byte first; casting to uint16_t before the shift gives the two's-complement
    // high byte, so -100 yields 0x9C, 0xFF.
    for (auto s : samples) {
      bytes.push_back(static_cast<std::uint8_t>(s));
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return bytes;
  }

  test::TemporaryFolder root;
  platform::RootedFolders folders{root.path()};
  system_clock::time_point start = system_clock::from_time_t(1767225600) + milliseconds(7);  // 2026-01-01 00:00:00.007 UTC
};

TEST_F(RecordingStoreTest, NamesFilesByLocalTimeToTheMillisecond) {
  EXPECT_EQ(RecordingStore::fileName(start), "dictation-20260101-000000-007.wav");
  // 7 ms plus 992 ms is 999 ms, so the milliseconds field reaches 999 without the seconds rolling
  // over.
  EXPECT_EQ(RecordingStore::fileName(start + hours(13) + minutes(4) + seconds(5) + milliseconds(992)),
            "dictation-20260101-130405-999.wav");
}

// The recordings folder is owner-only read, write and execute, and each saved file owner read and
// write only.
TEST_F(RecordingStoreTest, PrivateFolderAndFiles) {
  auto now = start;
  auto store = storeAt(&now);
  const float samples[] = {0.25f};
  const auto file = store.save(samples);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->parent_path(), root.path() / "share" / "Tolvane Voice" / "recordings");
  EXPECT_EQ(fs::status(file->parent_path()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(*file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Files with another extension, an upper-case .WAV included, are neither counted nor removed.
// Twenty-five saves one second apart keep the last twenty: the 21st save (i == 20) removes the
// first, and by the end saved[0] to saved[4] are gone.
TEST_F(RecordingStoreTest, KeepsTheNewestTwentyAndIgnoresOtherExtensions) {
  auto now = start;
  auto store = storeAt(&now);
  fs::create_directories(store.directory());
  for (const char* other : {"dictation-00000000-000000-000.WAV", "notes.txt", "dictation-0.wave"}) {
    writeBytes(store.directory() / other, {1, 2, 3});
  }
  const float samples[] = {0.1f, -0.1f};
  std::vector<fs::path> saved;
  for (int i = 0; i < 25; ++i) {
    saved.push_back(*store.save(samples));
    now += seconds(1);
    if (i == 20) {  // after 21 saves the oldest is gone
      EXPECT_FALSE(fs::exists(saved[0]));
      EXPECT_TRUE(fs::exists(saved[1]));
    }
  }
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(fs::exists(saved[i])) << i;
  for (int i = 5; i < 25; ++i) EXPECT_TRUE(fs::exists(saved[i])) << i;
  for (const char* other : {"dictation-00000000-000000-000.WAV", "notes.txt", "dictation-0.wave"}) {
    EXPECT_TRUE(fs::exists(store.directory() / other)) << other;
  }
  EXPECT_EQ(store.latest(), saved.back());
}

// Pruning counts and removes the store's own recordings only, and never the
// one a save has just written.
TEST_F(RecordingStoreTest, PruningLeavesOtherFilesAndTheNewRecordingAlone) {
  const struct {
    const char* name;
    std::vector<std::string> present;  // before 21 saves
    system_clock::duration clockShift;  // of the saves against `start`
  } cases[] = {
      {"own recordings only", {}, {}},
      {"other WAV files sorting before and after", {"a-memo.wav", "zz-interview.wav", "dictation.wav"}, {}},
      {"a recording of a later time exists", {"dictation-20991231-235959-999.wav"}, {}},
      // The clock went back (a new time zone): the new names sort oldest.
      {"clock set back", {}, -hours(48)},
  };
  const float samples[] = {0.1f};
  // Each case gets its own folder so files from one case never count in another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TemporaryFolder caseRoot;
    platform::RootedFolders caseFolders{caseRoot.path()};
    auto now = start;
    RecordingStore store(caseFolders, [&now] { return now; });
    for (const std::string& name : c.present) writeBytes(store.directory() / name, {1, 2, 3});
    // Twenty saves at the right time fill the store, then the clock moves back 48 hours, so every
    // later name sorts before them; each new file still existing shows pruning never takes the
    // file a save has just written even when its name sorts oldest.
    if (c.clockShift != system_clock::duration{}) {
      for (int i = 0; i < 20; ++i) ASSERT_TRUE(store.save(samples));  // twenty at the right time
      now += c.clockShift;
    }
    std::vector<fs::path> saved;
    for (int i = 0; i < 21; ++i) {
      const auto file = store.save(samples);
      ASSERT_TRUE(file);
      EXPECT_TRUE(fs::exists(*file)) << "save " << i << " removed its own recording";
      saved.push_back(*file);
      now += seconds(1);
    }
    for (const std::string& name : c.present) EXPECT_TRUE(fs::exists(store.directory() / name)) << name;
    // Counts files with the store's own name pattern; exactly keepCount remain whatever else sits
    // in the folder.
    std::size_t own = 0;
    for (const auto& entry : fs::directory_iterator(store.directory())) {
      const std::string name = entry.path().filename().string();
      own += name.starts_with("dictation-") && name.ends_with(".wav");
    }
    EXPECT_EQ(own, RecordingStore::keepCount);
    EXPECT_TRUE(fs::exists(saved.back()));
  }
}

// With no samples save writes nothing and returns an empty optional, and latest finds nothing in
// an empty folder.
TEST_F(RecordingStoreTest, EmptyFolderAndEmptyInputGiveNothing) {
  auto now = start;
  auto store = storeAt(&now);
  EXPECT_EQ(store.latest(), std::nullopt);
  EXPECT_EQ(store.save({}), std::nullopt);
  EXPECT_TRUE(fs::is_empty(store.directory()));
}

// Two saves at the same clock value get distinct names: the first takes the plain name, and latest
// returns the second, so the second's name sorts after the plain one.
TEST_F(RecordingStoreTest, SavesInTheSameMillisecondKeepBoth) {
  auto now = start;
  auto store = storeAt(&now);
  const float first[] = {0.5f};
  const float second[] = {-0.5f};
  const auto a = store.save(first);
  const auto b = store.save(second);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->filename(), "dictation-20260101-000000-007.wav");
  EXPECT_EQ(store.latest(), b);  // the second still sorts as the newest
  EXPECT_EQ(RecordingStore::loadFloat(*a), std::vector<float>{0.5f});
  EXPECT_EQ(RecordingStore::loadFloat(*b), std::vector<float>{-0.5f});
}

// Saving scales by 32767, rounds half away from zero and clamps: 0.5 gives 16383.5 and then 16384,
// 1.0 gives 32767, -2.0 clamps to -32768, NaN becomes 0. Loading divides by 32768, so 16384 reads
// back as exactly 0.5.
TEST_F(RecordingStoreTest, ConvertsWithRoundingHalfAwayFromZeroAndClamps) {
  auto now = start;
  auto store = storeAt(&now);
  const float samples[] = {0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -2.0f, 0.0f, NAN, 1.0f / 32767.0f};
  const auto file = store.save(samples);
  ASSERT_TRUE(file);
  const std::vector<float> expected = {16384 / 32768.0f, -16384 / 32768.0f, 32767 / 32768.0f, -32767 / 32768.0f,
                                       32767 / 32768.0f, -32768 / 32768.0f, 0.0f, 0.0f, 1 / 32768.0f};
  EXPECT_EQ(RecordingStore::loadFloat(*file), expected);
  EXPECT_EQ(RecordingStore::loadFloat(*file)[0], 0.5f);
}

// The RIFF size of 40 counts every byte after the first eight: the 44-byte header plus 4 data
// bytes, minus 8; -2 is stored as 0xFE, 0xFF.
TEST_F(RecordingStoreTest, WavHeaderIsTheFortyFourByteLayout) {
  const std::int16_t samples[] = {1, -2};
  const auto bytes = wavData(samples, 16000);
  const std::vector<std::uint8_t> expected = {
      'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
      1, 0, 1, 0, 0x80, 0x3E, 0, 0, 0x00, 0x7D, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0,
      1, 0, 0xFE, 0xFF};
  EXPECT_EQ(bytes, expected);
}

TEST_F(RecordingStoreTest, ReadsChunkWalkEdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<float> samples;
  };
  const std::int16_t one[] = {-16384};
  // A declared data size above what the file holds reads what is there, an odd trailing byte is
  // dropped, and a declared size below the file limits reading to that size: 2 bytes give one
  // sample.
  const Case cases[] = {
      {"one sample", wavData(one, 16000), {-0.5f}},
      {"odd extra chunk skipped with its pad byte", withExtraChunk(27, 4, {100, -100}), {100 / 32768.0f, -100 / 32768.0f}},
      {"data declares more than the file holds", withExtraChunk(21, 1000, {7, 8}), {7 / 32768.0f, 8 / 32768.0f}},
      {"odd trailing byte ignored", [] {
         auto b = withExtraChunk(21, 1000, {9});
         b.push_back(0x55);
         return b;
       }(), {9 / 32768.0f}},
      {"data shorter than the file", withExtraChunk(21, 2, {5, 6}), {5 / 32768.0f}},
  };
  for (const auto& c : cases) {
    const fs::path file = root / "case.wav";
    writeBytes(file, c.bytes);
    EXPECT_EQ(RecordingStore::loadFloat(file), c.samples) << c.name;
  }
}

TEST_F(RecordingStoreTest, RejectsMalformedFilesAsCorrupt) {
  // A header with no samples already counts as corrupt, as the second row expects.
  auto header = wavData({}, 16000);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"header only (44 bytes)", header},
      {"no data chunk", [] {
         const std::int16_t two[] = {1, 2};
         auto b = wavData(two, 16000);
         // Offset 36 is where wavData's data tag starts, after the 12-byte RIFF header and the
         // 24-byte fmt chunk, so overwriting it leaves no data chunk.
         std::copy_n("junk", 4, b.begin() + 36);
         return b;
       }()},
      {"chunk size near 2^32 before data", [] {
         auto b = withExtraChunk(21, 4, {1, 2});
         b[16] = b[17] = b[18] = b[19] = 0xFF;  // "LIST" declares 4294967295 bytes
         return b;
       }()},
      {"chunk walk ends 4 bytes short", [] {
         // This builds 54 bytes: 16 of header, 4 of size, 26 of body, 8 for the data chunk header;
         // cutting to 50 leaves the data tag without its size field.
         auto b = withExtraChunk(26, 0, {});
         b.resize(50);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    const fs::path file = root / "bad.wav";
    writeBytes(file, c.bytes);
    try {
      RecordingStore::loadFloat(file);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const RecordingReadError& error) {
      EXPECT_EQ(error.kind(), RecordingReadError::Kind::corrupt) << c.name;
      EXPECT_STREQ(error.what(), "The file couldn’t be opened because it isn’t in the correct format.");
      EXPECT_NE(error.detail().find("bad.wav"), std::string::npos) << error.detail();
    }
  }
}

// A missing file has kind unreadable and a message naming the file, unlike the fixed corrupt
// message.
TEST_F(RecordingStoreTest, MissingFileIsUnreadable) {
  try {
    RecordingStore::loadFloat(root / "dictation-gone.wav");
    FAIL() << "no error";
  } catch (const RecordingReadError& error) {
    EXPECT_EQ(error.kind(), RecordingReadError::Kind::unreadable);
    EXPECT_STREQ(error.what(), "The file “dictation-gone.wav” couldn’t be opened because there is no such file.");
  }
}

TEST_F(RecordingStoreTest, FailedWriteReturnsNothing) {
  auto now = start;
  auto store = storeAt(&now);
  fs::create_directories(root.path() / "share");
  // A plain file where the app folder belongs makes folder creation fail; save returns an empty
  // optional instead of throwing, and latest finds nothing.
  writeBytes(root.path() / "share" / "Tolvane Voice", {1});  // a file where the folder should be
  const float samples[] = {0.1f};
  EXPECT_EQ(store.save(samples), std::nullopt);
  EXPECT_EQ(store.latest(), std::nullopt);
}

}  // namespace
}  // namespace tolvane
