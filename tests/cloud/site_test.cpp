// The classroom site: the teacher login and its cookie, "me", logout, and the
// published pages with their login check.
#include <gtest/gtest.h>

#include <regex>

#include "harness.hpp"

namespace corvane::cloudtest {
namespace {

// The login route reads password and next from an url-encoded form body, which is how every login
// test here posts them.
Headers form() {
  Headers h;
  h.set("Content-Type", "application/x-www-form-urlencoded");
  return h;
}

// The whole Cookie header is this one item; callers pass what cookieItem or loginCookie returned,
// e.g. "lumora_session=<expiry>.<hex>".
Headers withCookie(const std::string& item) {
  Headers h;
  h.set("Cookie", item);
  return h;
}

// The cookie value is the expiry in milliseconds, a dot, then 64 hex digits. With the test clock
// at N, the first group must read N + siteSessionMs. "me" must then answer with the teacher's name
// and echo that same expiry.
TEST(SiteLogin, right_password_sets_a_session_cookie_that_begins_with_its_expiry) {
  TestCloud c;
  auto r = c.request("POST", "/lumora/api/login", form(), "password=2468&next=%2Flumora%2Fdanci%2F");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.headers.get("Location"), "/lumora/danci/");
  auto lines = r.headers.all("Set-Cookie");
  ASSERT_EQ(lines.size(), 1u);
  std::smatch m;
  std::string line(lines[0]);
  ASSERT_TRUE(std::regex_match(
      line, m, std::regex(R"(lumora_session=(\d+)\.([0-9a-f]{64}); Path=/; HttpOnly; SameSite=Lax; Secure)")))
      << line;
  EXPECT_EQ(std::stoll(m[1]), c.now.load() + c.cloud->options.siteSessionMs);

  auto me = c.get("/lumora/api/me", withCookie(cookieItem(r)));
  EXPECT_EQ(me.status, 200);
  EXPECT_NE(me.body.find("王老师"), std::string::npos);
  EXPECT_NE(me.body.find(m[1].str()), std::string::npos);
}

TEST(SiteLogin, wrong_or_empty_password_redirects_to_the_error_page_without_a_cookie) {
  TestCloud c;
  // The four bodies are a wrong password, an empty one, no password field at all, and the right
  // password with one extra character. Each must land on the error page and set no cookie.
  for (std::string body : {"password=1357&next=", "password=&next=", "next=%2Flumora%2F", "password=2468x"}) {
    auto r = c.request("POST", "/lumora/api/login", form(), body);
    EXPECT_EQ(r.status, 302) << body;
    EXPECT_EQ(r.headers.get("Location"), "/lumora/?error=1") << body;
    EXPECT_FALSE(r.headers.has("Set-Cookie")) << body;
  }
}

TEST(SiteLogin, only_a_safe_next_is_followed) {
  TestCloud c;
  struct Case {
    std::string next;
    std::string location;
  };
  // Only a plain path under /lumora/ that is not the logout route is followed. Full URLs to
  // another host, "//" host-relative paths, "..", encoded CR LF and backslashes all fall back to
  // /lumora/.
  std::vector<Case> cases = {
      {"%2Flumora%2Fchuqin%2F", "/lumora/chuqin/"},
      {"", "/lumora/"},
      {"https%3A%2F%2Fevil.example%2F", "/lumora/"},
      {"%2F%2Fevil.example%2Flumora%2F", "/lumora/"},
      {"%2Flumora%2F..%2Fadmin", "/lumora/"},
      {"%2Flumora%2Fapi%2Flogout", "/lumora/"},
      {"%2Flumora%2Fx%0D%0ASet-Cookie%3A+a%3Db", "/lumora/"},
      {"%2Flumora%2F%5C%5Cevil.example", "/lumora/"},
  };
  for (const auto& k : cases) {
    auto r = c.request("POST", "/lumora/api/login", form(), "password=2468&next=" + k.next);
    EXPECT_EQ(r.headers.get("Location"), k.location) << k.next;
  }
}

TEST(SiteLogin, me_answers_401_without_a_valid_session) {
  TestCloud c;
  auto item = c.loginCookie();
  // Overwrites the last four hex digits, so the expiry still parses but the signature no longer
  // matches. The other cases are no cookie, an unknown token and an empty value.
  std::string forged = item.substr(0, item.size() - 4) + "0000";
  for (const std::string& cookie :
       {std::string(), forged, std::string("lumora_session=99999999999999.abc"), std::string("lumora_session=")}) {
    auto r = c.get("/lumora/api/me", cookie.empty() ? Headers{} : withCookie(cookie));
    EXPECT_EQ(r.status, 401) << cookie;
  }
  // Among other cookies, in any position.
  EXPECT_EQ(c.get("/lumora/api/me", withCookie("a=1; " + item + "; b=2")).status, 200);
}

TEST(SiteLogin, session_ends_at_its_expiry) {
  TestCloud c;
  auto item = c.loginCookie();
  // The expiry is exclusive: one millisecond before it "me" still answers 200, and at exactly the
  // expiry it answers 401.
  c.now += c.cloud->options.siteSessionMs - 1;
  EXPECT_EQ(c.get("/lumora/api/me", withCookie(item)).status, 200);
  c.now += 1;
  EXPECT_EQ(c.get("/lumora/api/me", withCookie(item)).status, 401);
}

TEST(SiteLogin, logout_clears_the_cookie_and_ends_the_session_on_the_server) {
  TestCloud c;
  auto item = c.loginCookie();
  // A second login gives a separate session, so the test can show that logout ends only the one
  // whose cookie was sent.
  auto other = c.loginCookie();
  auto r = c.request("POST", "/lumora/api/logout", withCookie(item));
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.headers.get("Location"), "/lumora/");
  std::string line(r.headers.get("Set-Cookie"));
  EXPECT_TRUE(line.starts_with("lumora_session=;")) << line;
  EXPECT_NE(line.find("Max-Age=0"), std::string::npos) << line;
  // The old cookie no longer opens anything, even when replayed.
  EXPECT_EQ(c.get("/lumora/api/me", withCookie(item)).status, 401);
  // Another login (another window) is not touched.
  EXPECT_EQ(c.get("/lumora/api/me", withCookie(other)).status, 200);
}

TEST(SiteLogin, login_and_logout_accept_only_post) {
  TestCloud c;
  // A GET carrying the password in its query must not log anyone in; both routes refuse with 405
  // instead of acting.
  EXPECT_EQ(c.get("/lumora/api/login?password=2468").status, 405);
  EXPECT_EQ(c.get("/lumora/api/logout").status, 405);
}

TEST(SitePages, a_page_that_needs_the_login_redirects_to_the_home_page_with_next) {
  TestCloud c;
  // With or without the trailing slash, the redirect's next names the slash form, percent-encoded.
  for (std::string path : {"/lumora/danci/", "/lumora/danci"}) {
    auto r = c.get(path);
    EXPECT_EQ(r.status, 302) << path;
    EXPECT_EQ(r.headers.get("Location"), "/lumora/?next=%2Flumora%2Fdanci%2F") << path;
  }
  auto r = c.get("/lumora/danci/", withCookie(c.loginCookie()));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "<!doctype html><title>hub</title>");
}

TEST(SitePages, game_page_home_and_images_are_public) {
  TestCloud c;
  // Any query string on "/" still gives the game page, recognized here by its reference to the
  // landscape image.
  for (std::string path : {"/", "/index.html", "/?v=3d", "/?anything=1"}) {
    auto r = c.get(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_NE(r.body.find("neon3d-landscape.png"), std::string::npos) << path;
    EXPECT_EQ(r.headers.get("Content-Type"), "text/html; charset=utf-8") << path;
  }
  EXPECT_EQ(c.get("/lumora/").status, 200);
  auto img = c.get("/assets/neon3d-figures.png?v=3d");
  EXPECT_EQ(img.status, 200);
  EXPECT_EQ(img.headers.get("Content-Type"), "image/png");
  // The image body must arrive whole, all 3000 bytes, under an image/png type despite the "?v=3d"
  // query.
  EXPECT_EQ(img.body.size(), 3000u);
  // Neither an unknown page nor the publish table itself is served.
  EXPECT_EQ(c.get("/lumora/gone/").status, 404);
  EXPECT_EQ(c.get("/publish.json").status, 404);
}

}  // namespace
}  // namespace corvane::cloudtest
