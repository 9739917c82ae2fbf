// What passes for a model file: the format's leading bytes, and at least half
// the model's known size when one is known.

#include "app/Engines/ModelFileFormat.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tolvane {
namespace {

TEST(ModelFileFormat, LeadingBytesAndHalfTheKnownSizeDecide) {
  struct Case {
    ModelFileFormat format;
    std::string head;
    std::int64_t size;
    std::optional<std::string> problem;
  };
  const std::vector<Case> cases = {
      {ModelFileFormat::ggml(1000), "lmgg", 500, std::nullopt},
      {ModelFileFormat::ggml(1000), "lmgg", 1200, std::nullopt},
      {ModelFileFormat::ggml(1000), "lmgg", 499,
       "the file holds only 499 bytes; this model has about 1000."},
      {ModelFileFormat::ggml(1000), "GGUF", 1000, "the file is not a ggml model file."},
      {ModelFileFormat::ggml(1000), "<htm", 1000, "the file is not a ggml model file."},
      {ModelFileFormat::ggml(), "lmgg", 4, std::nullopt},
      {ModelFileFormat::ggml(), "lmg", 3, "the file is not a ggml model file."},
      {ModelFileFormat::ggml(), "", 0, "the file is not a ggml model file."},
      {ModelFileFormat::gguf(2000), "GGUF", 1000, std::nullopt},
      {ModelFileFormat::gguf(2000), "lmgg", 2000, "the file is not a GGUF model file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format.formatName) + " '" + c.head + "' " + std::to_string(c.size));
    EXPECT_EQ(c.format.problem(c.head, c.size), c.problem);
  }
}

TEST(ModelFileFormat, FilesOnDiskAreJudgedByTheirStartAndSize) {
  test::TemporaryFolder folder;
  const auto write = [&](const std::string& name, const std::string& contents) {
    std::ofstream(folder / name, std::ios::binary) << contents;
    return folder / name;
  };
  const ModelFileFormat format = ModelFileFormat::ggml(16);
  EXPECT_EQ(format.problemWithFile(write("good.bin", "lmgg" + std::string(6, '\0'))), std::nullopt);
  EXPECT_EQ(format.problemWithFile(write("short.bin", "lmgg")),
            "the file holds only 4 bytes; this model has about 16.");
  EXPECT_EQ(format.problemWithFile(write("empty.bin", "")), "the file is not a ggml model file.");
  EXPECT_EQ(format.problemWithFile(write("page.bin", "<!DOCTYPE html>")), "the file is not a ggml model file.");
  EXPECT_TRUE(format.problemWithFile(folder / "missing.bin").has_value());
}

}  // namespace
}  // namespace tolvane
