#include "HubTestFixture.h"

#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/HFTreeLister.h"

#include <limits>
#include <map>

using namespace tessaro;
using tolvane::test::FakeHub;

namespace {

const std::string listedRepo = "org/repo";

class HFTreeListerTests : public test::HubTest {
protected:
  std::vector<RemoteFile> list(const std::string& start = "",
                               HFTreeLister::IncludePredicate include = [](const std::string&, bool) { return true; }) {
    return HFTreeLister::listTree(listedRepo, start, include, HFTreeLister::fetch(HFClient::session()));
  }
};

}  // namespace

TEST_F(HFTreeListerTests, FollowsPagesAndFoldersDepthFirst) {
  for (const char* path : {"a.json", "b.bin", "c.bin", "m.mlmodelc/coremldata.bin", "m.mlmodelc/weights/w.bin",
                           "m.mlmodelc/weights/x.bin"})
    hub.addFile(listedRepo, path, "1234");
  hub.setPageSize(2);
  auto files = list();
  std::vector<std::string> paths;
  for (const auto& file : files) paths.push_back(file.path);
  // The fake hub lists a folder's sub-folders before its files.
  EXPECT_EQ(paths, (std::vector<std::string>{"m.mlmodelc/weights/w.bin", "m.mlmodelc/weights/x.bin",
                                             "m.mlmodelc/coremldata.bin", "a.json", "b.bin", "c.bin"}));
  EXPECT_EQ(files.front().size, 4);
  EXPECT_EQ(hub.requestsFor(FakeHub::treePath(listedRepo)).size(), 2u);
  EXPECT_EQ(hub.requestsFor(FakeHub::treePath(listedRepo)).at(1).query, "cursor=2");
}

TEST_F(HFTreeListerTests, ARepeatedCursorEndsTheListingWithAWarning) {
  hub.addFile(listedRepo, "a.bin", "1");
  hub.addFile(listedRepo, "b.bin", "2");
  hub.setLoopingPages(true);
  auto files = list();
  EXPECT_EQ(files.size(), 2u);
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Pagination cursor for repo root repeats " + hub.baseUrl() +
                                                      FakeHub::treePath(listedRepo) + "; stopping after 1 page(s)."));
}

TEST_F(HFTreeListerTests, RejectedFoldersAreNotFetched) {
  hub.addFile(listedRepo, "keep/a.bin", "1");
  hub.addFile(listedRepo, "skip/b.bin", "2");
  hub.addFile(listedRepo, "keep/c.txt", "3");
  auto files = list("", [](const std::string& path, bool isDirectory) {
    return isDirectory ? path == "keep" : path.size() > 4 && path.substr(path.size() - 4) == ".bin";
  });
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, "keep/a.bin");
  EXPECT_TRUE(hub.requestsFor(FakeHub::treePath(listedRepo, "skip")).empty());
}

TEST_F(HFTreeListerTests, EntriesWithoutAnIntegerSizeOrOfOtherTypes) {
  for (auto [name, size] : {std::pair<const char*, nlohmann::json>{"s.bin", "12"}, {"f.bin", 1.5}, {"n.bin", nullptr}}) {
    FakeHub::File file;
    file.content = "x";
    file.listedSize = size;
    hub.addFile(listedRepo, name, file);
  }
  hub.addRawListingEntry(listedRepo, "", {{"type", "symlink"}, {"path", "link"}});
  hub.addRawListingEntry(listedRepo, "", {{"type", "file"}});
  auto files = list();
  ASSERT_EQ(files.size(), 3u);
  for (const auto& file : files) EXPECT_EQ(file.size, -1) << file.path;
}

TEST_F(HFTreeListerTests, SizesNoRepositoryCanHaveRefuseTheListing) {
  constexpr std::int64_t most = std::int64_t{1} << 53;
  constexpr std::int64_t nearTop = std::int64_t{1} << 62;
  struct Case {
    const char* label;
    std::vector<std::int64_t> sizes;
    bool refused;
  };
  const Case cases[] = {
      {"the most one file may claim", {most, -1, 0}, false},
      {"the most all files may claim together", {most - 5, 5}, false},
      {"one byte more than any file may claim", {1, most + 1}, true},
      {"files whose sum passes the limit", {most / 2 + 1, most / 2}, true},
      {"files whose sum overflows 64 bits", {nearTop, nearTop, nearTop}, true},
      {"the largest 64-bit size", {std::numeric_limits<std::int64_t>::max()}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "r" + std::to_string(&c - cases);
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      FakeHub::File file;
      file.content = "x";
      file.listedSize = c.sizes[i];
      hub.addFile(name, "f" + std::to_string(i) + ".bin", file);
    }
    const auto listing = [&] {
      return HFTreeLister::listTree(name, "", [](const std::string&, bool) { return true; },
                                    HFTreeLister::fetch(HFClient::session()));
    };
    if (!c.refused) {
      EXPECT_EQ(listing().size(), c.sizes.size());
      continue;
    }
    try {
      listing();
      ADD_FAILURE() << "the listing was accepted";
    } catch (const DownloadError& error) {
      EXPECT_EQ(error.kind(), DownloadError::Kind::invalidResponse);
      EXPECT_STREQ(error.what(), "Received an invalid response from Hugging Face.");
    }
  }
  EXPECT_TRUE(logged(platform::LogLevel::error, "The listing gives f1.bin " + std::to_string(most + 1) +
                                                    " bytes; no repository is that large."));
}

TEST_F(HFTreeListerTests, FailuresOfAPage) {
  hub.addFile(listedRepo, "a.bin", "1");
  struct Case {
    FakeHub::Fault fault;
    DownloadError::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {FakeHub::status(429), DownloadError::Kind::rateLimited,
       "Hugging Face rate limit encountered: Rate limited while listing files (HTTP 429)"},
      {FakeHub::status(404, {}, "{\"error\":\"no\"}"), DownloadError::Kind::invalidResponse,
       "Received an invalid response from Hugging Face."},
      {FakeHub::htmlPage(503 - 1), DownloadError::Kind::htmlErrorResponse,
       "HuggingFace returned HTML instead of JSON for  (rate limit or server issue): <!DOCTYPE html><html><head><title>"
       "Hub</title></head><body>We had a problem.</body></html>"},
  };
  for (const auto& c : cases) {
    hub.script(FakeHub::treePath(listedRepo), c.fault);
    try {
      list();
      FAIL() << c.text;
    } catch (const DownloadError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.what(), c.text);
    }
  }
  hub.script(FakeHub::treePath(listedRepo, "sub"), FakeHub::status(503));
  hub.addFile(listedRepo, "sub/b.bin", "2");
  try {
    list();
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.detail(), "Rate limited while listing files in sub (HTTP 503)");
  }
  hub.script(FakeHub::treePath(listedRepo), FakeHub::status(200, {}, "not json"));
  EXPECT_THROW(list(), nlohmann::json::exception);
}

TEST_F(HFTreeListerTests, OfflineModeSendsNoRequest) {
  HFClient::setOfflineMode(true);
  try {
    list();
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_STREQ(error.what(), "TessaroAudio offline mode: listTree(/api/models/org/repo/tree/main) blocked");
  }
  EXPECT_EQ(hub.requestCount(), 0u);
}

TEST_F(HFTreeListerTests, AnEmptyListingIsEmpty) {
  hub.addRawListingEntry(listedRepo, "", {{"type", "directory"}, {"path", "empty"}});
  EXPECT_TRUE(list().empty());
}

TEST_F(HFTreeListerTests, TheTokenDoesNotFollowANextPageOnAnotherHost) {
  hub.addFile(listedRepo, "a.bin", "1");
  environment.set("HF_TOKEN", "secret");
  const std::string elsewhere =
      "http://localhost:" + std::to_string(hub.server().port()) + FakeHub::treePath(listedRepo) + "?cursor=1";
  hub.script(FakeHub::treePath(listedRepo), [&](const FakeHub::Request&, FakeHub::Response& response) {
    response.headers.set("Link", "<" + elsewhere + ">; rel=\"next\"");
  });
  EXPECT_EQ(list().size(), 1u);
  auto pages = hub.requestsFor(FakeHub::treePath(listedRepo));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].headers.value("Authorization"), "Bearer secret");
  EXPECT_FALSE(pages[1].headers.contains("Authorization"));
}

TEST_F(HFTreeListerTests, AFolderNamedAgainIsNotListedAgain) {
  // A hub answer that names the folder being listed, or its parent, among its
  // own entries: each folder is fetched once and its files come once.
  std::map<std::string, int> fetches;
  auto fetch = [&](const std::string& url) {
    ++fetches[url];
    platform::HttpResponse response;
    response.statusCode = 200;
    std::string body = "[]";
    if (url.ends_with("/tree/main")) body = R"([{"type":"directory","path":"sub"},{"type":"file","path":"r.bin","size":1}])";
    if (url.ends_with("/tree/main/sub"))
      body = R"([{"type":"directory","path":"sub"},{"type":"directory","path":""},{"type":"file","path":"sub/a.bin","size":2}])";
    return std::make_pair(body, response);
  };
  auto files = HFTreeLister::listTree(listedRepo, "", [](const std::string&, bool) { return true; }, fetch);
  EXPECT_EQ(files, (std::vector<RemoteFile>{{"sub/a.bin", 2}, {"r.bin", 1}}));
  for (const auto& [url, count] : fetches) EXPECT_EQ(count, 1) << url;
  EXPECT_EQ(fetches.size(), 2u);
}

TEST_F(HFTreeListerTests, ANextLinkThatNeverRepeatsStillEnds) {
  // Every page names a new next page: the folder's paging stops at its page
  // limit with a warning and keeps the files found so far.
  std::size_t fetches = 0;
  auto fetch = [&](const std::string& url) {
    ++fetches;
    platform::HttpResponse response;
    response.statusCode = 200;
    response.headers.set("Link", "<" + url.substr(0, url.find('?')) + "?cursor=" + std::to_string(fetches) +
                                     ">; rel=\"next\"");
    return std::make_pair(std::string(R"([{"type":"file","path":"a.bin","size":1}])"), response);
  };
  auto files = HFTreeLister::listTree(listedRepo, "sub", [](const std::string&, bool) { return true; }, fetch);
  EXPECT_EQ(fetches, HFTreeLister::maxPagesPerFolder);
  EXPECT_EQ(files.size(), HFTreeLister::maxPagesPerFolder);
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Pagination for sub did not end after " + std::to_string(HFTreeLister::maxPagesPerFolder) +
                         " page(s); stopping with the files found so far."));
}

TEST_F(HFTreeListerTests, FoldersThatNestWithoutEndStillEnd) {
  // Every folder names a new sub-folder below itself: the listing descends
  // to its depth limit, warns and keeps the files found on the way.
  std::size_t fetches = 0;
  auto fetch = [&](const std::string& url) {
    ++fetches;
    const std::string folderPath = url.substr(url.find("/tree/main") + std::string("/tree/main").size());
    const std::string here = folderPath.empty() ? "" : folderPath.substr(1);
    const std::string child = here.empty() ? "d" : here + "/d";
    platform::HttpResponse response;
    response.statusCode = 200;
    std::string body = R"([{"type":"directory","path":")" + child + R"("},{"type":"file","path":")" +
                       (here.empty() ? "" : here + "/") + R"(f.bin","size":1}])";
    return std::make_pair(body, response);
  };
  auto files = HFTreeLister::listTree(listedRepo, "", [](const std::string&, bool) { return true; }, fetch);
  EXPECT_EQ(fetches, HFTreeLister::maxFolderDepth + 1);
  EXPECT_EQ(files.size(), HFTreeLister::maxFolderDepth + 1);
  std::string deepest;
  for (std::size_t level = 0; level <= HFTreeLister::maxFolderDepth; ++level) deepest += level ? "/d" : "d";
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Folder " + deepest + " lies more than " +
                                                      std::to_string(HFTreeLister::maxFolderDepth) +
                                                      " levels deep; it is not listed."));
}
