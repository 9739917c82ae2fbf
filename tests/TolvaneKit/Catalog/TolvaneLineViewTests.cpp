// The catalog window over a catalog served on loopback: its rows, the busy
// bar and the error in the list's place, and download buttons that open only
// https addresses.

#include "TolvaneKit/Catalog/TolvaneLineView.h"

#include "TolvaneKit/Catalog/TolvaneCatalog.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/http/HttpClient.h"
#include "platform/workspace/SettableWorkspace.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/QtOffscreen.h"
#include "tests/support/RunLoopUntil.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tolvane::kit {
namespace {

using test::LoopbackHttpServer;

// To open, an address needs the https scheme in any case and a non-empty host. An address with a
// raw space or newline is refused, as is every other scheme.
TEST(OpenableDownloadTest, OnlyHttpsAddressesWithAHostOpen) {
  const std::pair<std::string, bool> cases[] = {
      {"https://example.com/app.dmg", true},
      {"HTTPS://example.com/app.dmg", true},
      {"http://example.com/app.dmg", false},
      {"file:///usr/bin/xterm", false},
      {"tolvane-helper://run?cmd=rm", false},
      {"javascript:alert(1)", false},
      {"https:///nohost", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"not an address", false},
      {"", false},
  };
  for (const auto& [address, opens] : cases) EXPECT_EQ(isOpenableDownload(address), opens) << address;
}

class TolvaneLineViewTest : public testing::Test {
protected:
  // One offscreen QApplication serves every test in this suite.
  static void SetUpTestSuite() { test::ensureOffscreenApplication(); }

  // The handler serves whatever `document` holds when a request arrives, and stalls after 1 byte
  // while `stall` is set. `catalog` needs `server.baseUrl()`, so `server` must stay declared
  // before `catalog`.
  TolvaneLineViewTest()
      : server([this](const LoopbackHttpServer::Request&) {
          LoopbackHttpServer::Response response;
          response.body = document;
          if (stall) response.stallAfterBytes = 1;
          return response;
        }),
        catalog(loop, platform::createHttpClient(), server.baseUrl() + "/tolvane/catalog.json") {}

  // Shows the view (which refreshes the catalog) and waits for the refresh.
  void showAndLoad(TolvaneLineView& view) {
    view.show();
    // Run the loop until the catalog has stopped loading, then let Qt process the events the model
    // changes queued, so the rows exist before the test inspects them.
    ASSERT_TRUE(test::runLoopUntil(loop, [this] { return !*catalog.isLoading; }));
    QApplication::processEvents();
  }

  // Label texts are collected in findChildren order, which the expectations below rely on.
  static std::vector<std::string> texts(QWidget& view) {
    std::vector<std::string> result;
    for (QLabel* label : view.findChildren<QLabel*>()) result.push_back(label->text().toStdString());
    return result;
  }

  // The free entry's name contains "<b>" to test plain-text display, and its file: address tests
  // the download filter. The paid entry's tier is "Studio", which its row shows in place of a
  // price.
  std::string document =
      R"([{"productKey":"free","name":"Alpha <b>","version":"1","dmgURL":"file:///usr/bin/xterm","minOS":"14","tier":"Pro","price":0},)"
      R"({"productKey":"paid","name":"Beta","version":"2","dmgURL":"https://example.com/beta.dmg","minOS":"14","tier":"Studio","price":4.99}])";
  bool stall = false;
  platform::VirtualMainLoop loop;
  LoopbackHttpServer server;
  TolvaneCatalog catalog;
  platform::SettableWorkspace workspace;
};

TEST_F(TolvaneLineViewTest, RowsShowTheEntriesAsPlainTextAndOnlyHttpsDownloadsOpen) {
  TolvaneLineView view(catalog, workspace);
  showAndLoad(view);
  EXPECT_EQ(view.width(), 420);
  // Each row shows its name, then "Free" when the entry is free or the tier when it is not.
  EXPECT_EQ(texts(view), (std::vector<std::string>{"The Tolvane Line", "Alpha <b>", "Free", "Beta", "Studio"}));
  for (QLabel* label : view.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);

  auto buttons = view.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[0]->text(), "Download");
  EXPECT_EQ(buttons[1]->text(), "Get");
  // Buttons follow row order: "Download" belongs to the free file: entry and "Get" to the paid
  // https entry.
  buttons[0]->click();
  EXPECT_TRUE(workspace.openedURLs.empty()) << "a file: address never reaches the desktop's handler";
  buttons[1]->click();
  EXPECT_EQ(workspace.openedURLs, (std::vector<std::string>{"https://example.com/beta.dmg"}));

  // Pixels: both rows are drawn, one under the other.
  view.resize(view.sizeHint());
  const QImage image = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // Pixel (1,1) is taken as the background. A pixel counts as drawn when its gray level differs
  // from the background's by more than 12.
  const QRgb background = image.pixel(1, 1);
  auto drawnPixels = [&image, background](QWidget* widget) {
    // The row's origin is mapped into the window's coordinates because the image is a grab of the
    // whole view.
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
      for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
        if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 12) ++drawn;
      }
    }
    return drawn;
  };
  // Rows are found by an object name equal to their productKey.
  QWidget* free = view.findChild<QWidget*>("free");
  QWidget* paid = view.findChild<QWidget*>("paid");
  ASSERT_NE(free, nullptr);
  ASSERT_NE(paid, nullptr);
  EXPECT_LT(free->geometry().bottom(), paid->geometry().top()) << "rows in document order";
  EXPECT_GT(drawnPixels(free), 100);
  EXPECT_GT(drawnPixels(paid), 100);
}

TEST_F(TolvaneLineViewTest, TheBusyBarAndThenTheErrorStandInPlaceOfTheList) {
  TolvaneLineView view(catalog, workspace);
  showAndLoad(view);
  ASSERT_EQ(view.findChildren<QPushButton*>().size(), 2);

  // With `stall` set, the refresh triggered by showing the view again receives 1 byte and then
  // hangs, which keeps the catalog loading.
  stall = true;
  view.hide();
  view.show();  // coming on screen again refreshes
  ASSERT_TRUE(server.waitForStalls(1));
  QApplication::processEvents();
  EXPECT_TRUE(view.findChildren<QPushButton*>().isEmpty()) << "the busy bar replaces the old list";
  ASSERT_EQ(view.findChildren<QProgressBar*>().size(), 1);

  // The new document only affects later requests. The stalled request ends through the timeout,
  // which is why the message names 15 seconds.
  document = "<html>down</html>";
  stall = false;
  // Advancing the loop by exactly fetchTimeout is what fires the timeout.
  loop.advance(TolvaneCatalog::fetchTimeout);
  ASSERT_TRUE(test::runLoopUntil(loop, [this] { return !*catalog.isLoading; }));
  QApplication::processEvents();
  // The model still holds the old entries, yet the view shows the error in place of the list.
  EXPECT_EQ(catalog.entries->size(), 2u) << "the model keeps the old entries";
  EXPECT_TRUE(view.findChildren<QPushButton*>().isEmpty());
  EXPECT_EQ(texts(view), (std::vector<std::string>{"The Tolvane Line",
                                                   "Couldn't load the catalog: The catalog did not arrive within 15 "
                                                   "seconds."}));
}

// Every request this client makes, whatever its address, goes to the
// loopback listener as its proxy, so the listener sees any attempt at all.
TEST_F(TolvaneLineViewTest, WithoutAnAddressTheWindowNamesTheSettingAndConnectsNowhere) {
  // With both proxies pointing at the loopback server, any connection attempt would show up in
  // server.requests().
  platform::HttpConfiguration everythingToLoopback;
  everythingToLoopback.httpProxy = platform::HttpProxy{"127.0.0.1", server.port()};
  everythingToLoopback.httpsProxy = everythingToLoopback.httpProxy;
  platform::InMemoryUserDefaults noAddress;
  // addressFrom gives nullopt for the empty defaults, so this catalog is built without an address.
  TolvaneCatalog unset(loop, platform::createHttpClient(everythingToLoopback), TolvaneCatalog::addressFrom(noAddress));
  TolvaneLineView view(unset, workspace);
  view.show();
  bool ended = false;
  // This extra refresh must also end without contacting anyone and without setting loadError.
  unset.refresh([&ended] { ended = true; });  // as a second opening would
  ASSERT_TRUE(test::runLoopUntil(loop, [&] { return ended && !*unset.isLoading; }));
  QApplication::processEvents();
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(*unset.loadError, std::nullopt);
  EXPECT_EQ(texts(view), (std::vector<std::string>{"The Tolvane Line", TolvaneLineView::noCatalogText}));
  // The placeholder text has to name the settings key, so the user knows which setting to fill in.
  EXPECT_NE(std::string(TolvaneLineView::noCatalogText).find(TolvaneCatalog::addressKey), std::string::npos);
}

}  // namespace
}  // namespace tolvane::kit
