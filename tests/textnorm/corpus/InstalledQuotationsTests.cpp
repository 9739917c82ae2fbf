// The collections are read only at the versions their pin files name.

#include "tests/textnorm/corpus/InstalledQuotations.h"
#include "tests/textnorm/corpus/QuotationCollections.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace textnorm::corpus {
namespace {

// Each call truncates the file; the leading comment line checks that '#' lines are ignored as
// pins.
std::string pinFileWith(const std::string& name, const std::string& lines) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::trunc) << "# a pin\n" << lines;
  return path;
}

TEST(InstalledQuotations, NameTheExpectedVersionWhenAnotherIsInstalled) {
  const QuotationCollection& german = quotationCollection("de");
  const InstalledQuotations wrong = installedQuotations(german, pinFileWith("older.pin", "fortunes-de=0.1-1\n"));
  // The pin names 0.1-1 while the test expects 0.35-1 installed, so the mismatch message must name
  // both versions.
  EXPECT_NE(wrong.error.find("expected the package fortunes-de at version 0.1-1"), std::string::npos) << wrong.error;
  EXPECT_NE(wrong.error.find("found 0.35-1"), std::string::npos) << wrong.error;
  EXPECT_TRUE(wrong.sentencesWithDigits.empty());

  // The first pin matches, so the error can only come from the second package, which dpkg-query
  // does not know.
  const InstalledQuotations missing =
      installedQuotations(german, pinFileWith("missing.pin", "fortunes-de=0.35-1\nno-such-collection=1.0\n"));
  EXPECT_NE(missing.error.find("no-such-collection at version 1.0"), std::string::npos) << missing.error;
  EXPECT_NE(missing.error.find("none installed"), std::string::npos) << missing.error;

  // A file holding only the comment line yields no pins at all.
  EXPECT_NE(installedQuotations(german, pinFileWith("empty.pin", "")).error.find("no package=version line"),
            std::string::npos);
}

TEST(InstalledQuotations, ReadOnlyTheFilesThePinnedPackagesInstall) {
  // fortunes-de installs nothing under the Spanish folder.
  QuotationCollection elsewhere = quotationCollection("de");
  // Only the folder changes, so every pin still matches and the error can come only from the path
  // filter.
  elsewhere.folder = "/usr/share/games/fortunes/es";
  const InstalledQuotations none = installedQuotations(elsewhere, pinFileWith("de.pin", "fortunes-de=0.35-1\n"));
  EXPECT_NE(none.error.find("install no file under /usr/share/games/fortunes/es"), std::string::npos) << none.error;
}

}  // namespace
}  // namespace textnorm::corpus
