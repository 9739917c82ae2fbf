// One glass window per host: built on the first show, hidden (not destroyed)
// when closed, brought back unchanged, and not resizable.

#include "TolvaneKit/Windows/TolvaneWindowHost.h"

#include "TolvaneKit/Glass/TolvaneGlass.h"
#include "platform/appearance/SettableAppearance.h"
#include "tests/support/QtOffscreen.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace tolvane::kit {
namespace {

// Counts builder calls across both shows; the second show must reuse the window it built, so the
// count stays at 1.
TEST(TolvaneWindowHostTest, OneFixedSizeWindowServesEveryShowAndClosingOnlyHidesIt) {
  test::ensureOffscreenApplication();
  platform::SettableAppearance appearance;
  TolvaneWindowHost host(appearance);
  EXPECT_EQ(host.window(), nullptr);

  int built = 0;
  auto content = [&built] {
    ++built;
    return new QLabel("content");
  };
  // The first show builds the window from this title, size and content; until now the host's
  // window() was null.
  host.show("The Tolvane Line", {420, 360}, content);
  QPointer<QWidget> first = host.window();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), "The Tolvane Line");
  EXPECT_EQ(first->size(), QSize(420, 360));
  // Equal minimum and maximum sizes are how the test reads "not resizable"; the missing maximize
  // button is checked as well.
  EXPECT_EQ(first->minimumSize(), first->maximumSize()) << "not resizable";
  EXPECT_FALSE(first->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_NE(first->findChild<GlassBacking*>(), nullptr);

  // Moved before closing so a later check can tell the window kept its position across hide and
  // show.
  first->move(37, 41);
  first->close();
  ASSERT_FALSE(first.isNull()) << "closing hides the window; it is not destroyed";
  EXPECT_FALSE(first->isVisible());

  // A new title and size on a later show change nothing: the window already built comes back as it
  // was, and content is not called again.
  host.show("Another title", {200, 100}, content);
  EXPECT_EQ(host.window(), first.data());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), "The Tolvane Line");
  EXPECT_EQ(first->size(), QSize(420, 360));
  EXPECT_EQ(first->pos(), QPoint(37, 41)) << "it comes back where the user left it";
  EXPECT_EQ(built, 1);
}

}  // namespace
}  // namespace tolvane::kit
