#include "app/Engines/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

namespace tolvane::Graphemes {

namespace {

// A break iterator is not thread-safe and costly to create: one per thread.
icu::BreakIterator* characterIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) created.reset();
    return created;
  }();
  return iterator.get();
}

// Calls `visit(begin, end)` with the byte range of every cluster.
template <typename Visit>
void forEachCluster(std::string_view utf8, Visit visit) {
  if (utf8.empty()) return;
  icu::BreakIterator* iterator = characterIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText text = UTEXT_INITIALIZER;
  utext_openUTF8(&text, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
  if (iterator == nullptr || U_FAILURE(status)) {
    // ICU's data is missing: every byte is a character of its own, so that
    // counts err on the long side and nothing is lost.
    for (std::size_t i = 0; i < utf8.size(); ++i) visit(i, i + 1);
    utext_close(&text);
    return;
  }
  iterator->setText(&text, status);
  int32_t begin = iterator->first();
  for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
    visit(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
    begin = end;
  }
  // Detach the iterator from the text before the UText goes away.
  UText empty = UTEXT_INITIALIZER;
  utext_openUTF8(&empty, "", 0, &status);
  iterator->setText(&empty, status);
  utext_close(&empty);
  utext_close(&text);
}

}  // namespace

std::vector<std::string_view> split(std::string_view utf8) {
  std::vector<std::string_view> clusters;
  forEachCluster(utf8, [&](std::size_t begin, std::size_t end) { clusters.push_back(utf8.substr(begin, end - begin)); });
  return clusters;
}

std::size_t count(std::string_view utf8) {
  std::size_t clusters = 0;
  forEachCluster(utf8, [&](std::size_t, std::size_t) { ++clusters; });
  return clusters;
}

}  // namespace tolvane::Graphemes
