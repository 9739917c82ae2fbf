/*
 * Keeps imported indicators as folders of numbered PNG frames, one per identifier, under the
 * application-support folder, and loads, caches and deletes them. Both imports check everything
 * they can before writing anything. They then copy or encode the frames into a StagingFolder,
 * whose destructor removes it unless commit has renamed it to the identifier, so a thrown error
 * leaves nothing behind. Loaded frames are cached by identifier until deleteIndicator drops them.
 */
#include "app/Overlays/CustomIndicatorStore.h"

#include "app/Overlays/FrameImages.h"
#include "app/Overlays/GIFStructure.h"
#include "platform/folders/Folders.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tolvane {
namespace {

using Error = CustomIndicatorImportError;

// Any folder in the base whose name has this prefix is treated as an abandoned import and removed.
constexpr const char* kStagingPrefix = ".import-";

// Lowers ASCII bytes only, which is enough to compare extensions such as ".PNG".
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Compares file names byte by byte, so "f10.png" sorts before "f2.png".
bool byName(const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); }

std::string frameName(std::size_t index) {
  char name[32];
  // Zero padding makes byName order match index order; e.g. index 7 gives "frame_0007.png".
  std::snprintf(name, sizeof name, "frame_%04zu.png", index);
  return name;
}

// An import is built in a hidden folder beside the finished ones and renamed
// to its identifier only when complete, so a failure or a crash never leaves
// a half-imported indicator behind. Leftovers of an interrupted import are
// removed by the next one.
class StagingFolder {
public:
  explicit StagingFolder(const fs::path& base) : id_(platform::UUID::random()), base_(base) {
    std::error_code ignored;
    // Errors while listing or removing leftovers are ignored; only a failure to create the new
    // folder stops the import.
    for (fs::directory_iterator it(base, ignored), end; !ignored && it != end; it.increment(ignored)) {
      if (it->path().filename().string().starts_with(kStagingPrefix)) {
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
      }
    }
    path_ = base / (kStagingPrefix + id_.uuidString());
    std::error_code error;
    fs::create_directories(path_, error);
    if (error) throw Error::ioError(error.message());
  }
  ~StagingFolder() {
    // After a successful commit the folder has been renamed away, so nothing is removed.
    if (committed_) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const fs::path& path() const { return path_; }

  platform::UUID commit() {
    std::error_code error;
    fs::rename(path_, base_ / id_.uuidString(), error);
    if (error) throw Error::ioError(error.message());
    // Set only after the rename succeeds; if the rename throws, the destructor still removes the
    // staging folder.
    committed_ = true;
    return id_;
  }

private:
  platform::UUID id_;
  fs::path base_;
  fs::path path_;
  bool committed_ = false;
};

void writeFile(const fs::path& file, const QByteArray& data) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data.constData(), data.size());
  out.close();
  // One check after close catches a failed open, write or flush; when errno is 0, EIO is reported.
  if (!out) throw Error::ioError(std::strerror(errno ? errno : EIO));
}

}  // namespace

CustomIndicatorStore::CustomIndicatorStore(fs::path applicationSupport) : root_(std::move(applicationSupport)) {}

CustomIndicatorStore& CustomIndicatorStore::shared() {
  static CustomIndicatorStore store(platform::XdgFolders::shared().applicationSupport());
  return store;
}

fs::path CustomIndicatorStore::baseDirectory() const {
  // Creates the folder on every call and ignores any failure; reads below then find nothing.
  const auto base = root_ / "Tolvane Voice" / "CustomIndicators";
  std::error_code ignored;
  fs::create_directories(base, ignored);
  return base;
}

fs::path CustomIndicatorStore::directory(const platform::UUID& id) const { return baseDirectory() / id.uuidString(); }

std::vector<fs::path> CustomIndicatorStore::frameURLs(const platform::UUID& id) const {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(directory(id), error), end; !error && it != end; it.increment(error)) {
    if (lowerCase(it->path().extension().string()) == ".png") files.push_back(it->path());
  }
  // A missing or unreadable folder sets the error, and the caller gets no files.
  if (error) return {};
  std::sort(files.begin(), files.end(), byName);
  return files;
}

bool CustomIndicatorStore::isResolvable(const CustomIndicator& indicator) const {
  return !frameURLs(indicator.id).empty();
}

const std::vector<platform::SharedImage>& CustomIndicatorStore::frames(const CustomIndicator& indicator) {
  // A cached list is returned as it is, even when empty, so changes on disk go unseen until
  // deleteIndicator drops it.
  if (auto found = cache_.find(indicator.id); found != cache_.end()) return found->second;
  std::vector<platform::SharedImage> images;
  for (const auto& file : frameURLs(indicator.id)) {
    // Frames that fail to load are skipped, so the list may be shorter than the file count.
    if (auto image = loadFrameImage(file)) images.push_back(limitFrameHeight(std::move(image), maxLoadedHeight));
  }
  return cache_.emplace(indicator.id, std::move(images)).first->second;
}

std::optional<CustomIndicator> CustomIndicatorStore::resolvedActiveIndicator(
    const std::optional<platform::UUID>& id, const std::vector<CustomIndicator>& list) {
  if (!id) return std::nullopt;
  const auto found = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item.id == *id; });
  // The result is nothing both when the identifier is not in `list` and when its frames are empty.
  if (found == list.end() || frames(*found).empty()) return std::nullopt;
  return *found;
}

void CustomIndicatorStore::deleteIndicator(const CustomIndicator& indicator) {
  std::error_code ignored;
  fs::remove_all(directory(indicator.id), ignored);  // removes links themselves, never their targets
  cache_.erase(indicator.id);
}

CustomIndicator CustomIndicatorStore::importFolder(const fs::path& folder,
                                                   const std::optional<std::string>& displayName) const {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Hidden entries are skipped. A listing error discards what was gathered and is reported as an
    // empty selection.
    if (!it->path().filename().string().starts_with(".")) entries.push_back(*it);
  }
  if (error) entries.clear();
  if (entries.empty()) throw Error::emptySelection();

  // Only regular files: a link could point anywhere on the computer.
  for (const auto& entry : entries) {
    std::error_code statusError;
    // symlink_status does not follow links, so a link to a PNG still fails as a non-PNG file.
    const bool regular = fs::is_regular_file(entry.symlink_status(statusError)) && !statusError;
    if (!regular || lowerCase(entry.path().extension().string()) != ".png") {
      throw Error::nonPNGFile(entry.path().filename().string());
    }
  }
  std::vector<fs::path> files;
  for (const auto& entry : entries) files.push_back(entry.path());
  std::sort(files.begin(), files.end(), byName);
  const auto count = static_cast<std::int64_t>(files.size());
  if (count < minFrames) throw Error::tooFewFrames(count);
  if (count > maxFrames) throw Error::tooManyFrames(count);

  int firstWidth = 0;
  int firstHeight = 0;
  std::uintmax_t listedBytes = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string name = files[i].filename().string();
    QImageReader reader(QString::fromStdString(files[i].string()));
    const QSize size = reader.size();  // from the header; no pixels are decoded
    if (!size.isValid()) throw Error::unreadableFrame(name);
    // Every frame is checked against the side limit, but only the first frame's size sets the
    // aspect ratio.
    if (size.width() > maxFrameSide || size.height() > maxFrameSide) {
      throw Error::frameTooLarge(name, size.width(), size.height());
    }
    if (i == 0) {
      firstWidth = size.width();
      firstHeight = size.height();
    }
    std::error_code sizeError;
    const auto bytes = fs::file_size(files[i], sizeError);
    // A size that can't be read adds nothing, so this total is only an estimate; the copy loop
    // checks again.
    if (!sizeError) listedBytes += bytes;
  }
  // Guards the aspect-ratio division below against a zero height.
  if (firstHeight <= 0) throw Error::unreadableFrame(files.front().filename().string());
  if (listedBytes > maxTotalBytes) throw Error::totalSizeTooLarge();

  StagingFolder staging(baseDirectory());
  std::uintmax_t copiedBytes = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto target = staging.path() / frameName(i);
    std::error_code copyError;
    fs::copy_file(files[i], target, fs::copy_options::overwrite_existing, copyError);
    if (copyError) throw Error::ioError(copyError.message());
    std::error_code sizeError;
    const auto bytes = fs::file_size(target, sizeError);
    if (!sizeError) copiedBytes += bytes;
    if (copiedBytes > maxTotalBytes) throw Error::totalSizeTooLarge();  // a frame grew while we copied
  }
  const platform::UUID id = staging.commit();
  fs::path name = folder;
  // A path ending in a separator, such as "Frames/", has no filename, so its parent supplies the
  // name "Frames".
  if (!name.has_filename()) name = name.parent_path();
  // Folder imports play at 10 frames per second; e.g. a 300×150 first frame gives an aspect ratio
  // of 2.0.
  return {id, displayName.value_or(name.filename().string()), count, 10.0,
          static_cast<double>(firstWidth) / firstHeight};
}

CustomIndicator CustomIndicatorStore::importGIF(const fs::path& file,
                                                const std::optional<std::string>& displayName) const {
  // Frame count, sizes and delays come from the GIF structure before any pixel is decoded.
  const auto structure = readGIFStructure(file, static_cast<std::size_t>(maxFrames));
  if (!structure || structure->frameCount < 1) throw Error::corruptOrMissingGIF();
  const auto count = static_cast<std::int64_t>(structure->frameCount);
  // A single-frame GIF is reported as too few frames rather than as corrupt.
  if (count == 1) throw Error::tooFewFrames(1);
  if (count > maxFrames) throw Error::tooManyFrames(count);

  double totalDelay = 0;
  for (const auto& frame : structure->frames) {
    const int centiseconds = frame.delayCentiseconds.value_or(0);
    // A missing or zero delay counts as 0.1 s; e.g. delays of 5, 0 and 10 centiseconds total 0.25
    // s, an average of about 0.083 s, which gives 12 fps.
    totalDelay += centiseconds > 0 ? centiseconds / 100.0 : 0.1;
  }
  const double averageDelay = totalDelay / static_cast<double>(count);
  // Clamped to between 2 and 30 fps, so a 1-centisecond delay plays at 30.
  const double fps = std::clamp(averageDelay > 0 ? 1.0 / averageDelay : 30.0, 2.0, 30.0);

  // One frame at a time, in order: checked, decoded, encoded and written
  // before the next is looked at, so the first fault of the file is the one
  // reported. A frame's size is known from the structure before its pixels
  // are decoded, and a frame too large is never decoded.
  QImageReader reader(QString::fromStdString(file.string()), "gif");
  reader.setAllocationLimit(64);  // megabytes; a 2000 × 2000 frame needs 16
  StagingFolder staging(baseDirectory());
  std::uintmax_t writtenBytes = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const auto& frame = structure->frames[static_cast<std::size_t>(i)];
    if (frame.width > maxFrameSide || frame.height > maxFrameSide)
      throw Error::frameTooLarge("frame " + std::to_string(i), frame.width, frame.height);
    const QImage image = reader.read();
    // A frame the decoder can't produce, including one over the allocation limit, ends the import
    // as a corrupt GIF.
    if (image.isNull()) throw Error::corruptOrMissingGIF();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Each frame is re-encoded as PNG in memory, so the size limit counts PNG bytes, not GIF
    // bytes.
    if (!image.save(&buffer, "PNG")) throw Error::ioError("PNG encoding failed");
    writeFile(staging.path() / frameName(static_cast<std::size_t>(i)), data);
    writtenBytes += static_cast<std::uintmax_t>(data.size());
    if (writtenBytes > maxTotalBytes) throw Error::totalSizeTooLarge();
  }
  const auto& first = structure->frames.front();
  // Guards the aspect-ratio division against a zero height; it runs only after every frame has
  // been written.
  if (first.height <= 0) throw Error::corruptOrMissingGIF();
  const platform::UUID id = staging.commit();
  // Without a given name, the file name minus its extension is used.
  return {id, displayName.value_or(file.stem().string()), count, fps,
          static_cast<double>(first.width) / first.height};
}

}  // namespace tolvane
