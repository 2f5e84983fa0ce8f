#include "app/page_policy.h"

#include <gtest/gtest.h>

namespace quorix::shell {
namespace {

TEST(AppUrl, IsTheApplicationsOwnOrigin) {
  EXPECT_EQ(appUrl("index.html").toString(), "quorix://app/index.html");
}

struct UrlCase {
  const char* url;
  bool app;
};

class Navigation : public ::testing::TestWithParam<UrlCase> {};

TEST_P(Navigation, StaysOnTheApplicationsOrigin) {
  EXPECT_EQ(isAppUrl(QUrl(GetParam().url)), GetParam().app) << GetParam().url;
}

// The scheme and host alone don't decide: app:8080 and user@app both name the host app, yet the
// port or the user part makes them foreign. A path, query or fragment makes no difference.
INSTANTIATE_TEST_SUITE_P(Urls, Navigation,
                         ::testing::Values(UrlCase{"quorix://app/index.html", true},
                                           UrlCase{"quorix://app/assets/index.js?x=1#y", true},
                                           UrlCase{"quorix://other/index.html", false},
                                           UrlCase{"quorix://app:8080/index.html", false},
                                           UrlCase{"quorix://user@app/index.html", false},
                                           UrlCase{"https://app/index.html", false},
                                           UrlCase{"https://quorix.example/download/", false},
                                           UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript:alert(1)", false},
                                           UrlCase{"data:text/html,<p>x</p>", false},
                                           UrlCase{"about:blank", false}));

// The double quotes and angle brackets are there to show the escaping. Inside the attribute they
// become &quot;, &lt; and &gt;, while the single quotes around none and self stay as they are.
const QString kPolicy = QStringLiteral("default-src 'none'; script-src 'self' \"x\" <y>");
const char kMeta[] =
    R"(<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'self' &quot;x&quot; &lt;y&gt;">)";

TEST(ContentSecurityPolicy, IsDeclaredFirstInTheHead) {
  // A policy in a meta tag governs only what follows it, so the tag has to come before the script,
  // directly behind <head>.
  QByteArray html =
      "<!doctype html>\n<html lang=\"en\">\n  <head>\n    <meta charset=\"UTF-8\" />"
      "<script type=\"module\" src=\"/assets/index.js\"></script></head></html>";
  QByteArray expected = "<!doctype html>\n<html lang=\"en\">\n  <head>" + QByteArray(kMeta) +
                        "\n    <meta charset=\"UTF-8\" /><script type=\"module\" "
                        "src=\"/assets/index.js\"></script></head></html>";
  EXPECT_EQ(withContentSecurityPolicy(html, kPolicy).toStdString(), expected.toStdString());
}

TEST(ContentSecurityPolicy, FindsAHeadWithAttributesAfterNonAsciiText) {
  // The two curly quotes take 3 bytes each in UTF-8 and é takes 2, so these 3 characters fill 8
  // bytes. An offset counted in characters would put the tag 5 bytes too early.
  QByteArray html = "<!-- “Quorix” é --><HEAD data-x=\"1\"><title>t</title></HEAD>";
  QByteArray expected =
      "<!-- “Quorix” é --><HEAD data-x=\"1\">" + QByteArray(kMeta) + "<title>t</title></HEAD>";
  EXPECT_EQ(withContentSecurityPolicy(html, kPolicy).toStdString(), expected.toStdString());
}

TEST(ContentSecurityPolicy, GoesFirstInAPageWithoutAHead) {
  // <header> begins with the same letters as <head> but is not one, so the tag goes to the very
  // front.
  EXPECT_EQ(withContentSecurityPolicy("<p>x</p><header>h</header>", kPolicy).toStdString(),
            std::string(kMeta) + "<p>x</p><header>h</header>");
}

}  // namespace
}  // namespace quorix::shell
