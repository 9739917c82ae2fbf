#include "platform/http/Url.h"

#include <gtest/gtest.h>

using platform::Url;

TEST(UrlTests, ParsesTheParts) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* userInfo;
    const char* host;
    int effectivePort;
    bool explicitPort;
  };
  const Case cases[] = {
      {"https://Hub.Example.org/a/b?c=1#f", "https", "", "hub.example.org", 443, false},
      {"http://user:secret@proxy.lan:3128", "http", "user:secret", "proxy.lan", 3128, true},
      {"http://[::1]:8080/x", "http", "", "::1", 8080, true},
      {"HTTP://127.0.0.1", "http", "", "127.0.0.1", 80, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->userInfo, c.userInfo);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->effectivePort(), c.effectivePort);
    EXPECT_EQ(url->port.has_value(), c.explicitPort);
  }
}

TEST(UrlTests, RejectsTextThatIsNoAbsoluteAddress) {
  for (const char* text : {"hub.example.org", "https://", "https://:443/x", "http://host:port", "http://host:70000",
                           "://host", "http://[::1"}) {
    EXPECT_FALSE(Url::parse(text)) << text;
  }
}

TEST(UrlTests, OriginsAndLoopback) {
  auto a = *Url::parse("https://hub.example.org/x");
  EXPECT_TRUE(a.sameOrigin(*Url::parse("https://hub.example.org:443/y")));
  EXPECT_FALSE(a.sameOrigin(*Url::parse("http://hub.example.org/x")));
  EXPECT_FALSE(a.sameOrigin(*Url::parse("https://cdn.example.org/x")));
  EXPECT_FALSE(a.sameOrigin(*Url::parse("https://hub.example.org:8443/x")));
  EXPECT_TRUE(Url::parse("http://127.0.0.1:9/")->isLoopback());
  EXPECT_TRUE(Url::parse("http://localhost/")->isLoopback());
  EXPECT_TRUE(Url::parse("http://[::1]/")->isLoopback());
  EXPECT_FALSE(Url::parse("http://127.example.org/")->isLoopback());
  EXPECT_FALSE(Url::parse("http://10.0.0.1/")->isLoopback());
}

TEST(UrlTests, RedactsCredentials) {
  EXPECT_EQ(platform::redactUserInfo("http://user:secret@proxy.lan:3128/x"), "http://proxy.lan:3128/x");
  EXPECT_EQ(platform::redactUserInfo("http://proxy.lan:3128"), "http://proxy.lan:3128");
  EXPECT_EQ(platform::redactUserInfo("user:pw@proxy.lan:3128"), "proxy.lan:3128");
  EXPECT_EQ(platform::redactUserInfo("http://proxy.lan/a@b"), "http://proxy.lan/a@b");
}
