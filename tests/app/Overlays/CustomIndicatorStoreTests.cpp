/*
 * Checks CustomIndicatorStore. It imports either a folder of PNG frames or an animated GIF into
 * its own folder under a base directory, one folder per indicator named by its UUID, and later
 * loads, resolves and deletes those imports. The fixture gives the store an empty support folder,
 * plus a separate folder that holds the chosen sources. writePNG and writeGIF build the inputs on
 * disk, and the GIF writer works down to the block structure, so frame count, frame size and
 * damaged data can each be set on their own. A failed import is expected to throw
 * CustomIndicatorImportError and to leave nothing under the base directory.
 */
#include "app/Overlays/CustomIndicatorStore.h"

#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <fstream>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using Kind = CustomIndicatorImportError::Kind;

// Creates any missing parent folders first, then saves an opaque PNG of the given size in one
// fixed colour.
void writePNG(const fs::path& file, int width, int height) {
  fs::create_directories(file.parent_path());
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QColor(200, 40, 10));
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

// A GIF of frames of one colour. Pixels are written as literal codes with a
// clear code every two pixels, so the code width stays 3 bits.
struct GIFFrame {
  // Width and height may exceed the canvas, which the size-limit tests rely on.
  int width = 4;
  int height = 4;
  std::optional<int> delay;  // centiseconds; absent writes no control extension
  // When false, no pixel codes are written and only the closing code remains. The block structure
  // stays whole but holds no image.
  bool validPixels = true;
  // Above 12 no decoder can read the pixels, while the block structure stays whole.
  char minimumCodeSize = 2;
};

// Builds the whole file in memory and writes it once. The order is the header and canvas size,
// then the fixed colour table. Each frame then adds an optional control extension, an image
// descriptor, the code-size byte and the packed codes. The trailer comes last.
void writeGIF(const fs::path& file, int canvasWidth, int canvasHeight, const std::vector<GIFFrame>& frames) {
  std::string out = "GIF89a";
  // Writes two bytes, low byte first; any bits above 16 are dropped.
  auto word = [&](int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
  };
  word(canvasWidth);
  word(canvasHeight);
  out += static_cast<char>(0x81);  // global table of 4 colours
  out += '\0';
  out += '\0';
  out += std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
  for (const auto& frame : frames) {
    if (frame.delay) {
      // Written only when the frame has a delay. The delay word sits between the fixed bytes
      // before it and the two after it.
      out += std::string("\x21\xf9\x04\x00", 4);
      word(*frame.delay);
      out += std::string("\x00\x00", 2);
    }
    out += '\x2c';
    // The frame is placed at the canvas origin with its own width and height.
    word(0);
    word(0);
    word(frame.width);
    word(frame.height);
    out += '\0';
    // The code size is written unchecked, so a value such as 13 gives a stream that cannot be
    // decoded.
    out += frame.minimumCodeSize;
    std::vector<int> codes;
    if (frame.validPixels) {
      const int pixels = frame.width * frame.height;
      for (int i = 0; i < pixels; ++i) {
        // The clear code goes in before every even-numbered pixel, which keeps each code within 3
        // bits.
        if (i % 2 == 0) codes.push_back(4);
        codes.push_back(1);
      }
    }
    // Closes the code stream. It is written even when there are no pixel codes.
    codes.push_back(5);
    std::string data;
    unsigned bits = 0;
    int used = 0;
    // Codes are packed 3 bits each, lowest bits first. For example, codes 4, 1, 1 fill 9 bits, so
    // the byte 76 (4 + 8 + 64) is written and one bit carries over.
    for (int code : codes) {
      bits |= static_cast<unsigned>(code) << used;
      used += 3;
      while (used >= 8) {
        data += static_cast<char>(bits & 0xFF);
        bits >>= 8;
        used -= 8;
      }
    }
    // Flushes the last, partly filled byte.
    if (used > 0) data += static_cast<char>(bits & 0xFF);
    // The data goes out in sub-blocks of at most 255 bytes, each led by its length. A zero byte
    // then ends the frame.
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const auto chunk = data.substr(at, 255);
      out += static_cast<char>(chunk.size());
      out += chunk;
    }
    out += '\0';
  }
  out += '\x3b';
  // A temporary stream that closes at the end of the statement, so the file is complete before the
  // test reads it.
  std::ofstream(file, std::ios::binary) << out;
}

class CustomIndicatorStoreTest : public ::testing::Test {
protected:
  // Runs the import and expects it to throw, returning the caught error. If the import succeeds
  // instead, the test is marked failed and a placeholder error is returned so the caller can still
  // compare.
  CustomIndicatorImportError importFolderError(const fs::path& folder) {
    try {
      store.importFolder(folder);
    } catch (const CustomIndicatorImportError& error) {
      return error;
    }
    ADD_FAILURE() << "the import succeeded";
    return CustomIndicatorImportError::emptySelection();
  }
  CustomIndicatorImportError importGIFError(const fs::path& file) {
    try {
      store.importGIF(file);
    } catch (const CustomIndicatorImportError& error) {
      return error;
    }
    ADD_FAILURE() << "the import succeeded";
    return CustomIndicatorImportError::emptySelection();
  }
  // Every indicator folder (and any staging leftover) under the store.
  std::vector<std::string> storedFolders() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store.baseDirectory())) names.push_back(entry.path().filename());
    return names;
  }

  test::TemporaryFolder support;
  test::TemporaryFolder chosen;
  // Members are built in declaration order, so both folders exist before the store is given
  // support's path.
  CustomIndicatorStore store{support.path()};
};

TEST(CustomIndicatorImportErrorTest, Messages) {
  using E = CustomIndicatorImportError;
  const std::pair<E, const char*> rows[] = {
      {E::tooFewFrames(1), "That sequence only has 1 frame(s). A custom indicator needs at least 2."},
      {E::tooManyFrames(201), "That sequence has 201 frames. Custom indicators are limited to 200."},
      {E::frameTooLarge("frame 2", 2100, 900), "frame 2 is 2100x900px. Each frame must be 2000x2000px or smaller."},
      {E::nonPNGFile("notes.txt"), "notes.txt isn't a PNG. A folder import must contain only PNG frames."},
      {E::unreadableFrame("a.png"), "a.png couldn't be read as an image."},
      {E::ioError("No space left on device"), "Couldn't save the imported frames: No space left on device"},
      {E::emptySelection(), "Choose a folder of PNG frames or a single animated GIF."},
      {E::corruptOrMissingGIF(), "That GIF couldn't be read — it may be missing or corrupted."},
      {E::totalSizeTooLarge(), "That sequence is over 50 MB once copied. Trim the frame count or dimensions."},
  };
  for (const auto& [error, message] : rows) EXPECT_STREQ(error.what(), message);
}

TEST_F(CustomIndicatorStoreTest, FolderImportSkipsHiddenFilesAndRenamesFrames) {
  const auto folder = chosen / "Waving Hand";
  // The uppercase .PNG extension is accepted. The two dot-prefixed files are skipped rather than
  // refused as non-PNG.
  for (const char* name : {"b.png", "a.PNG", "c.png", "d.png", "e.png"}) writePNG(folder / name, 30, 20);
  std::ofstream(folder / ".DS_Store") << "hidden";
  std::ofstream(folder / ".notes.txt") << "hidden";
  const auto record = store.importFolder(folder);
  EXPECT_EQ(record.displayName, "Waving Hand");
  EXPECT_EQ(record.frameCount, 5);
  // A folder import gets 10 fps, and its aspect ratio is the frames' width over height: 30 / 20 =
  // 1.5.
  EXPECT_EQ(record.fps, 10);
  EXPECT_DOUBLE_EQ(record.aspectRatio, 1.5);
  const auto files = store.frameURLs(record.id);
  ASSERT_EQ(files.size(), 5u);
  // Frames are renamed into a zero-padded sequence inside a folder named by the record's UUID.
  // Nothing else is left under the base directory.
  EXPECT_EQ(files.front().filename(), "frame_0000.png");
  EXPECT_EQ(files.back().filename(), "frame_0004.png");
  EXPECT_EQ(files.front().parent_path().filename(), record.id.uuidString());
  EXPECT_EQ(storedFolders(), std::vector<std::string>{record.id.uuidString()});
  // A second argument overrides the display name, which otherwise comes from the source folder's
  // name.
  EXPECT_EQ(store.importFolder(folder, "Mine").displayName, "Mine");
}

TEST_F(CustomIndicatorStoreTest, FolderChecksComeBeforeAnythingIsWritten) {
  const auto withSubfolder = chosen / "sub";
  // 300 PNGs would break the frame limit, yet the subfolder is what gets reported. So the non-PNG
  // check runs before the frames are counted.
  for (int i = 0; i < 300; ++i) writePNG(withSubfolder / (std::to_string(i) + ".png"), 2, 2);
  fs::create_directories(withSubfolder / "extra");
  EXPECT_STREQ(importFolderError(withSubfolder).what(),
               "extra isn't a PNG. A folder import must contain only PNG frames.");

  const auto withLink = chosen / "link";
  writePNG(withLink / "0.png", 2, 2);
  // A link to a PNG is refused as non-PNG rather than followed.
  fs::create_symlink(withLink / "0.png", withLink / "1.png");
  EXPECT_EQ(importFolderError(withLink).kind(), Kind::nonPNGFile);

  const auto single = chosen / "single";
  writePNG(single / "0.png", 2, 2);
  EXPECT_STREQ(importFolderError(single).what(),
               "That sequence only has 1 frame(s). A custom indicator needs at least 2.");

  const auto many = chosen / "many";
  for (int i = 0; i < 201; ++i) writePNG(many / (std::to_string(i) + ".png"), 2, 2);
  EXPECT_STREQ(importFolderError(many).what(), "That sequence has 201 frames. Custom indicators are limited to 200.");
  // Taking one frame away from 201 leaves exactly 200, and that imports, so the limit includes
  // 200.
  fs::remove(many / "0.png");
  EXPECT_EQ(store.importFolder(many).frameCount, 200);

  fs::create_directories(chosen / "empty");
  // A folder holding only hidden files counts as an empty selection, and so does a folder that
  // does not exist.
  std::ofstream(chosen / "empty" / ".hidden.png") << "x";
  EXPECT_EQ(importFolderError(chosen / "empty").kind(), Kind::emptySelection);
  EXPECT_EQ(importFolderError(chosen / "missing").kind(), Kind::emptySelection);

  const auto large = chosen / "large";
  writePNG(large / "0.png", 2, 2);
  writePNG(large / "1.png", 2100, 900);
  // The oversized frame is named by its file name.
  EXPECT_STREQ(importFolderError(large).what(), "1.png is 2100x900px. Each frame must be 2000x2000px or smaller.");

  const auto broken = chosen / "broken";
  writePNG(broken / "0.png", 2, 2);
  std::ofstream(broken / "1.png") << "not a picture";
  EXPECT_STREQ(importFolderError(broken).what(), "1.png couldn't be read as an image.");

  // Only the 200-frame import was kept, so every failing import above wrote nothing.
  EXPECT_EQ(storedFolders().size(), 1u);  // only the 200-frame import
}

TEST_F(CustomIndicatorStoreTest, FramesOverTheSizeLimitLeaveNoFolder) {
  const auto folder = chosen / "heavy";
  writePNG(folder / "0.png", 2, 2);
  writePNG(folder / "1.png", 2, 2);
  // Trailing bytes after the image data: the header still reads.
  fs::resize_file(folder / "0.png", 26'214'400);
  // Together the two files come to 52,428,801 bytes, one more than 50 × 1,048,576, and the import
  // is refused.
  fs::resize_file(folder / "1.png", 26'214'401);
  EXPECT_EQ(importFolderError(folder).kind(), Kind::totalSizeTooLarge);
  EXPECT_TRUE(storedFolders().empty());
}

TEST_F(CustomIndicatorStoreTest, LeftoversOfAnInterruptedImportAreRemoved) {
  // A staging folder left behind by an earlier import has a leading dot and holds content. The
  // next successful import removes it.
  fs::create_directories(store.baseDirectory() / ".import-left-behind" / "frame_0000.png");
  const auto folder = chosen / "ok";
  writePNG(folder / "0.png", 2, 2);
  writePNG(folder / "1.png", 2, 2);
  const auto record = store.importFolder(folder);
  EXPECT_EQ(storedFolders(), std::vector<std::string>{record.id.uuidString()});
}

TEST_F(CustomIndicatorStoreTest, GIFRateFromTheDelaysAsWritten) {
  struct Row {
    std::vector<std::optional<int>> delays;
    double fps;
  };
  // The rows fit 100 divided by the mean delay in centiseconds, held between 2 and 30, with 10
  // when every delay is zero or absent. For example, delays of 10, 30, 10, 30 average 20 and give
  // 5 fps. A delay of 100 would give 1 but reads 2. Delays of 1 or 2 would go over 30 and read 30.
  const Row rows[] = {
      {{0, 0, 0}, 10},
      {{std::nullopt, std::nullopt}, 10},
      {{2, 2, 2}, 30},
      {{100, 100}, 2},
      {{10, 30, 10, 30}, 5},
      {{1, 1}, 30},
  };
  for (const auto& row : rows) {
    std::vector<GIFFrame> frames;
    // Every frame fills the 6 × 3 canvas, which gives the aspect ratio of 2. The same file is
    // rewritten for each row, so the display name comes from its stem.
    for (auto delay : row.delays) frames.push_back({6, 3, delay, true});
    const auto file = chosen / "rate.gif";
    writeGIF(file, 6, 3, frames);
    const auto record = store.importGIF(file);
    EXPECT_DOUBLE_EQ(record.fps, row.fps) << row.delays.size() << " frames";
    EXPECT_EQ(record.frameCount, static_cast<std::int64_t>(row.delays.size()));
    EXPECT_EQ(record.displayName, "rate");
    EXPECT_DOUBLE_EQ(record.aspectRatio, 2.0);
    EXPECT_EQ(store.frameURLs(record.id).size(), row.delays.size());
    ASSERT_EQ(store.frames(record).size(), row.delays.size());
    EXPECT_EQ(store.frames(record).front()->width, 6);
  }
}

TEST_F(CustomIndicatorStoreTest, GIFFailures) {
  const auto one = chosen / "one.gif";
  writeGIF(one, 4, 4, {GIFFrame{}});
  EXPECT_STREQ(importGIFError(one).what(), "That sequence only has 1 frame(s). A custom indicator needs at least 2.");

  const auto large = chosen / "large.gif";
  // The third frame, named "frame 2" in the message, is oversized and has no pixel data. Its size
  // is read from the image descriptor.
  writeGIF(large, 4, 4, {GIFFrame{}, GIFFrame{}, GIFFrame{2100, 900, 5, false}});
  EXPECT_STREQ(importGIFError(large).what(), "frame 2 is 2100x900px. Each frame must be 2000x2000px or smaller.");

  // Counted from the block structure alone (these frames carry no pixel data).
  const auto many = chosen / "many.gif";
  writeGIF(many, 4, 4, std::vector<GIFFrame>(201, GIFFrame{4, 4, 5, false}));
  EXPECT_STREQ(importGIFError(many).what(), "That sequence has 201 frames. Custom indicators are limited to 200.");

  // Frames are looked at in order: the first fault is the first frame's.
  const auto brokenThenLarge = chosen / "broken-then-large.gif";
  // A code size of 13 breaks the first frame.
  writeGIF(brokenThenLarge, 4, 4, {GIFFrame{4, 4, 5, false, 13}, GIFFrame{2100, 900, 5, false}});
  EXPECT_EQ(importGIFError(brokenThenLarge).kind(), Kind::corruptOrMissingGIF);

  // A missing file, a text file that starts like a GIF, and a file cut 8 bytes short all report
  // the same kind of error.
  EXPECT_EQ(importGIFError(chosen / "missing.gif").kind(), Kind::corruptOrMissingGIF);
  std::ofstream(chosen / "text.gif") << "GIF89a but not really";
  EXPECT_EQ(importGIFError(chosen / "text.gif").kind(), Kind::corruptOrMissingGIF);
  const auto truncated = chosen / "truncated.gif";
  writeGIF(truncated, 4, 4, {GIFFrame{}, GIFFrame{}});
  fs::resize_file(truncated, fs::file_size(truncated) - 8);
  EXPECT_EQ(importGIFError(truncated).kind(), Kind::corruptOrMissingGIF);
  // None of the failed GIF imports left a folder behind.
  EXPECT_TRUE(storedFolders().empty());
}

TEST_F(CustomIndicatorStoreTest, LoadingResolvingAndDeleting) {
  const auto folder = chosen / "tall";
  writePNG(folder / "0.png", 100, 400);
  writePNG(folder / "1.png", 100, 400);
  auto record = store.importFolder(folder);
  ASSERT_TRUE(store.isResolvable(record));
  const auto& frames = store.frames(record);
  ASSERT_EQ(frames.size(), 2u);
  // Loaded frames are scaled to the store's height cap and keep their 1:4 shape, so a 100 × 400
  // frame loads 48 wide.
  EXPECT_EQ(frames[0]->height, CustomIndicatorStore::maxLoadedHeight);
  EXPECT_EQ(frames[0]->width, 48);

  // stranger shares every field except its id, and no folder exists for that id.
  CustomIndicator stranger = record;
  stranger.id = platform::UUID::random();
  const std::vector<CustomIndicator> list{stranger, record};
  // Resolving needs both an id found in the list and frames on disk. No id, an unknown id or a
  // missing folder all give nullopt.
  EXPECT_EQ(store.resolvedActiveIndicator(record.id, list), record);
  EXPECT_EQ(store.resolvedActiveIndicator(std::nullopt, list), std::nullopt);
  EXPECT_EQ(store.resolvedActiveIndicator(platform::UUID::random(), list), std::nullopt);
  EXPECT_EQ(store.resolvedActiveIndicator(stranger.id, list), std::nullopt);  // no frames on disk

  fs::remove_all(store.directory(record.id));
  // Loaded frames stay cached after their folder is removed. deleteIndicator drops them, and after
  // that the record no longer resolves.
  EXPECT_EQ(store.frames(record).size(), 2u);  // cached until deleted
  store.deleteIndicator(record);
  EXPECT_TRUE(store.frames(record).empty());
  EXPECT_EQ(store.resolvedActiveIndicator(record.id, list), std::nullopt);
}

TEST_F(CustomIndicatorStoreTest, DeletingNeverFollowsALink) {
  const auto outside = chosen / "outside";
  writePNG(outside / "keep.png", 2, 2);
  CustomIndicator linked{platform::UUID::random(), "linked", 2, 10, 1};
  // The indicator's folder is a symbolic link to a folder outside the store.
  fs::create_directory_symlink(outside, store.directory(linked.id));
  store.deleteIndicator(linked);
  EXPECT_TRUE(fs::exists(outside / "keep.png"));
  // symlink_status looks at the link itself, so this shows the link was removed while the file in
  // its target stayed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(store.directory(linked.id))));
}

}  // namespace
}  // namespace tolvane
