#include <gtest/gtest.h>

#include "shell/navigation.hpp"

using shell::Navigation;

TEST(NavigationPolicy, OnlyThePagesBlobsAndAboutLoadWebAndMailLinksGoOutside) {
  const std::pair<const char*, Navigation> cases[] = {
      {"bexlor://app/index.html", Navigation::Load},
      {"bexlor://app/sales/invoices/12", Navigation::Load},
      {"bexlor://app", Navigation::Load},
      {"BEXLOR://app/?x=1", Navigation::Load},
      {"blob:bexlor://app/3f2a-11", Navigation::Load},
      {"about:blank", Navigation::Load},
      {"about:srcdoc", Navigation::Load},
      {"https://dashboard.stripe.com/payment-links", Navigation::OpenOutside},
      {"http://example.com/", Navigation::OpenOutside},
      // A mail link goes to the desktop's mail program, with its subject and body.
      {"mailto:me@example.com", Navigation::OpenOutside},
      {"MAILTO:a%40b.ca?subject=Invoice%20INV-1001&body=Hello%2C%0D%0A", Navigation::OpenOutside},
      // A dropped file's address would otherwise replace the program's pages.
      {"file:///home/me/invoice.pdf", Navigation::Refuse},
      {"bexlor://other/index.html", Navigation::Refuse},
      {"bexlor://app.evil/index.html", Navigation::Refuse},
      {"bexlor:app/index.html", Navigation::Refuse},
      {"blob:https://example.com/1", Navigation::Refuse},
      {"data:text/html,<p>x</p>", Navigation::Refuse},
      {"javascript:alert(1)", Navigation::Refuse},
      {"ftp://example.com/", Navigation::Refuse},
      {"", Navigation::Refuse},
  };
  for (auto [uri, expected] : cases) EXPECT_EQ(shell::decide_navigation(uri), expected) << uri;
}

TEST(NavigationPolicy, AppOriginIsTheSchemeAndHost) {
  EXPECT_TRUE(shell::is_app_uri("bexlor://app/"));
  EXPECT_TRUE(shell::is_app_uri("bexlor://app#x"));
  EXPECT_FALSE(shell::is_app_uri("bexlor://apps/"));
  EXPECT_FALSE(shell::is_app_uri("https://app/"));
}
