/*
 * Drives the app's proxy through a Workbench against the fake upstream and checks both sides:
 * which request headers go up, how Referer, Location and Set-Cookie are rewritten, which answers
 * land in the on-disk cache, how images, documents and streamed bodies are checked, and how size
 * caps and an unreachable site are answered. Each test builds its own workbench, and table tests
 * build one per case, so cache files and recorded upstream requests never carry over between
 * cases.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/harness.hpp"
#include "base/strings.hpp"
#include "base/texts.hpp"
#include "cache/catalog.hpp"
#include "platform/fs.hpp"

namespace corvane::testsupport {
namespace {

namespace fs = std::filesystem;

// Starts with the eight-byte PNG signature and pads it with 'x' to n bytes; an n below 8 would cut
// into the signature.
std::string pngBytes(size_t n = 64) {
  std::string b("\x89PNG\r\n\x1a\n", 8);
  b.resize(n, 'x');
  return b;
}

TEST(Proxy, upstream_request_carries_only_the_chosen_headers) {
  Workbench wb;
  wb.up->on("/lumora/x", Answer::reply(200, "ok"));
  // A stored login exists, so the browser's own lumora_session cookie should be replaced by the
  // stored value.
  wb.app->sess->save(freshSessionValue("stored"));
  wb.get("/lumora/x?a=1&b=%20", hdrs({{"Accept", "text/html"},
                                       {"Accept-Language", "zh"},
                                       {"Range", "bytes=0-1"},
                                       {"Cookie", "a=1; lumora_session=browser; b=2"},
                                       {"Referer", "http://127.0.0.1:9/lumora/danci?x=1#frag"}}));
  auto reqs = wb.up->requestsTo("/lumora/x");
  ASSERT_EQ(reqs.size(), 1u);
  const auto& r = reqs[0];
  // The path and query must reach the upstream byte for byte, with the escaped %20 left as it is.
  EXPECT_EQ(r.target, "/lumora/x?a=1&b=%20");
  EXPECT_EQ(r.headers.get("User-Agent"), texts::kUserAgent);
  EXPECT_EQ(r.headers.get("Accept-Encoding"), "identity");
  EXPECT_EQ(r.headers.get("Accept"), "text/html");
  EXPECT_EQ(r.headers.get("Origin"), wb.up->origin());
  // The loopback Referer is moved onto the upstream origin, and its fragment is dropped.
  EXPECT_EQ(r.headers.get("Referer"), wb.up->origin() + "/lumora/danci?x=1");
  // The other cookies keep their order, the browser's session cookie is removed, and the stored
  // session is appended last.
  EXPECT_EQ(r.headers.get("Cookie"), "a=1; b=2; lumora_session=" + wb.app->sess->headerValue());
  // Headers outside the chosen set, such as language and range, are not forwarded.
  EXPECT_FALSE(r.headers.has("Accept-Language"));
  EXPECT_FALSE(r.headers.has("Range"));
}

TEST(Proxy, without_any_login_no_cookie_goes_upstream_and_referer_defaults_to_home) {
  Workbench wb;
  wb.up->on("/lumora/x", Answer::reply(200, "ok"));
  wb.get("/lumora/x");
  auto r = wb.up->requestsTo("/lumora/x").at(0);
  EXPECT_FALSE(r.headers.has("Cookie"));
  // With no Referer from the browser, the upstream home path is sent.
  EXPECT_EQ(r.headers.get("Referer"), wb.up->origin() + "/lumora/");
}

TEST(Proxy, referer_and_location_rewriting) {
  const std::string up = "https://site.example";
  struct Case {
    std::string in, want;
  } referers[] = {
      {"", up + "/lumora/"},
      {"http://localhost:1234/a/b?q=1", up + "/a/b?q=1"},
      {"http://127.0.0.1", up + "/"},
      {"https://other.example/x", "https://other.example/x"},
      {"https://site.example/x", "https://site.example/x"},
      {"http://[::1]:5/x", "http://[::1]:5/x"},
  };
  for (const auto& c : referers) EXPECT_EQ(upstream::rewriteReferer(up, c.in), c.want) << c.in;
  Case locations[] = {
      {up + "/lumora/x", "/lumora/x"},
      {"https://www.site.example/a?b=1", "/a?b=1"},
      {"http://site.example/a", "/a"},
      {"http://www.site.example/a", "/a"},
      {up, ""},
      {"/relative", "/relative"},
      {"https://other.example/a", "https://other.example/a"},
  };
  // A Location on the upstream host, its www form, or plain http to either becomes a bare path,
  // and the bare origin becomes an empty string; relative and foreign URLs are left alone.
  for (const auto& c : locations) EXPECT_EQ(upstream::rewriteLocation(up, c.in), c.want) << c.in;
}

TEST(Proxy, answer_headers_are_filtered_cookies_and_redirects_rewritten) {
  Workbench wb;
  wb.up->on("/lumora/go", Answer::reply(302, "")
                              .header("Location", wb.up->origin() + "/lumora/next")
                              .header("Set-Cookie", "a=1; Secure; Domain=x.example; HttpOnly; Path=/")
                              .header("Set-Cookie", "b=2; SameSite=Lax")
                              .header("Strict-Transport-Security", "max-age=1")
                              .header("Content-Security-Policy", "default-src 'none'")
                              .header("x-custom-thing", "kept")
                              .header("Cache-Control", "max-age=600"));
  auto r = wb.get("/lumora/go");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.headers.get("Location"), "/lumora/next");
  auto cookies = r.headers.all("Set-Cookie");
  ASSERT_EQ(cookies.size(), 2u);
  // Secure and Domain are removed from the first cookie while its other attributes keep their
  // order; the second cookie passes unchanged.
  EXPECT_EQ(cookies[0], "a=1; HttpOnly; Path=/");
  EXPECT_EQ(cookies[1], "b=2; SameSite=Lax");
  EXPECT_FALSE(r.headers.has("Strict-Transport-Security"));
  EXPECT_FALSE(r.headers.has("Content-Security-Policy"));
  EXPECT_EQ(r.headers.get("X-Custom-Thing"), "kept");
  // The upstream's Cache-Control is replaced with no-store.
  EXPECT_EQ(r.headers.get("Cache-Control"), "no-store");
}

TEST(Proxy, a_login_answer_is_kept_in_session_json_and_marks_data_due) {
  Workbench wb;
  auto value = freshSessionValue("login");
  // A route key that starts with a method matches only requests with that method.
  wb.up->on("POST /lumora/api/login",
            Answer::reply(302, "").header("Location", "/lumora/").header("Set-Cookie",
                                                                        "lumora_session=" + value + "; Path=/; Secure"));
  auto r = wb.request("POST", "/lumora/api/login", hdrs({{"Content-Type", "application/x-www-form-urlencoded"}}),
                      "password=1234&next=%2Flumora%2F");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(wb.up->requestsTo("/lumora/api/login").at(0).body, "password=1234&next=%2Flumora%2F");
  // The session now holds the cookie value from the login answer, it is written to session.json,
  // and a data alignment is marked due.
  EXPECT_EQ(wb.app->sess->headerValue(), value);
  EXPECT_TRUE(fs::exists(wb.dir / "session.json"));
  EXPECT_TRUE(wb.needData());
}

TEST(Proxy, a_login_answer_without_cookie_changes_nothing) {
  Workbench wb;
  // No Set-Cookie comes back, as after a rejected password, so no session is saved and nothing
  // becomes due.
  wb.up->on("POST /lumora/api/login", Answer::reply(302, "").header("Location", "/lumora/?error=1"));
  wb.request("POST", "/lumora/api/login", {}, "password=0");
  EXPECT_FALSE(wb.needData());
  EXPECT_FALSE(fs::exists(wb.dir / "session.json"));
}

TEST(Proxy, saves_of_attendance_data_update_the_cache_only_with_a_revision) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool stored;
  } cases[] = {
      {"2xx with revision", 200, R"({"revision":3,"x":1})", true},
      {"2xx without revision", 200, R"({"ok":true})", false},
      {"conflict", 409, R"({"revision":4})", false},
  };
  for (const auto& c : cases) {
    Workbench wb;
    wb.up->on("POST /lumora/chuqin/api/data", Answer::json(c.body, c.status));
    auto r = wb.request("POST", "/lumora/chuqin/api/data", hdrs({{"Content-Type", "application/json"}}), "{}");
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.body, c.body) << c.name;
    // The cache key is the request path.
    auto file = wb.cacheFile("/lumora/chuqin/api/data");
    EXPECT_EQ(fs::exists(file), c.stored) << c.name;
    if (c.stored) {
      EXPECT_EQ(platform::readFile(file).value(), c.body);
    }
  }
}

TEST(Proxy, a_successful_category_change_drops_the_cached_list) {
  struct Case {
    std::string method, path;
    int status;
    bool kept;
  } cases[] = {
      {"POST", "/api/categories", 201, false},
      {"POST", "/api/categories", 500, true},
      {"DELETE", "/api/categories/bank%201", 200, false},
      {"DELETE", "/api/categories/bank%201", 404, true},
      {"GET", "/api/categories/bank%201", 200, true},
  };
  for (const auto& c : cases) {
    Workbench wb;
    // The cached list is seeded first, so each case shows whether the request deleted it: a
    // successful POST or DELETE does, while a failure status or a GET keeps it.
    ASSERT_TRUE(cache::storeCache((wb.dir / "cache").string(), "/api/categories", R"({"categories":[]})").ok());
    // The trailing star lets one answer serve both the list path and the item paths under it.
    wb.up->on("/api/categories*", Answer::json("{}", c.status));
    wb.request(c.method, c.path, {}, c.method == "GET" ? "" : "{}");
    EXPECT_EQ(fs::exists(wb.cacheFile("/api/categories")), c.kept) << c.method << " " << c.path << " " << c.status;
  }
}

// A body is stored as received even when it is HTML rather than JSON, and the browser still gets a
// JSON content type.
TEST(Proxy, json_reads_are_stored_as_they_came_and_answered_as_json) {
  Workbench wb;
  std::string html = "<!doctype html><p>login</p>";
  wb.up->on("/api/categories", Answer::html(html));
  auto r = wb.get("/api/categories");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.headers.get("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(r.body, html);
  EXPECT_EQ(platform::readFile(wb.cacheFile("/api/categories")).value(), html);
}

TEST(Proxy, images_are_checked_before_they_are_stored) {
  struct Case {
    const char* name;
    Answer answer;
    int want;
  } cases[] = {
      {"png", Answer::reply(200, pngBytes(), "image/png"), 200},
      {"html instead of image", Answer::html("<!doctype html><html><body>login page</body></html>"), 502},
      {"not modified", Answer::reply(304, ""), 502},
      {"cut short", Answer::hangUp(200, pngBytes(5000), 100), 502},
  };
  for (auto& c : cases) {
    Workbench wb;
    wb.up->on("/pics/a.png", c.answer);
    auto r = wb.get("/pics/a.png");
    EXPECT_EQ(r.status, c.want) << c.name;
    EXPECT_EQ(fs::exists(wb.cacheFile("/pics/a.png")), c.want == 200) << c.name;
    if (c.want == 200) {
      // This header marks bytes fetched from the network.
      EXPECT_EQ(r.headers.get("X-Lumora-Cache"), "network");
      EXPECT_EQ(r.headers.get("Content-Type"), "image/png");
    } else {
      EXPECT_EQ(r.body, texts::kImageIncomplete) << c.name;
    }
  }
}

TEST(Proxy, head_of_an_image_passes_through_and_stores_nothing) {
  Workbench wb;
  wb.up->on("/pics/a.png", Answer::reply(404, "missing"));
  // HEAD is passed through, so the upstream's 404 comes back with no body and no cache file is
  // written.
  auto r = wb.request("HEAD", "/pics/a.png");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "");
  EXPECT_FALSE(fs::exists(wb.cacheFile("/pics/a.png")));
}

// Absolute links to the upstream origin become paths in both HTML and JavaScript, but only the
// HTML document gets the fit block.
TEST(Proxy, documents_are_rewritten_and_only_html_gets_the_fit_block) {
  Workbench wb;
  std::string origin = wb.up->origin();
  wb.up->on("/page", Answer::html("<html><body><a href=\"" + origin + "/lumora/x\">x</a></body></html>"));
  wb.up->on("/app.js", Answer::reply(200, "fetch('" + origin + "/api/categories')", "application/javascript"));
  auto page = wb.get("/page");
  EXPECT_TRUE(contains(page.body, "<a href=\"/lumora/x\">"));
  EXPECT_TRUE(contains(page.body, "lumora-fit-text"));
  auto js = wb.get("/app.js");
  EXPECT_EQ(js.body, "fetch('/api/categories')");
}

// The 3 MiB body must arrive whole, and the body cut after 100000 bytes must fail at the client
// rather than end as a shorter response that looks complete.
TEST(Proxy, other_bodies_stream_through_and_a_cut_one_does_not_look_whole) {
  Workbench wb;
  std::string big(3 * 1024 * 1024, 'z');
  wb.up->on("/file.bin", Answer::reply(200, big, "application/octet-stream"));
  wb.up->on("/cut.bin", Answer::hangUp(200, big, 100000));
  auto r = wb.get("/file.bin");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.size(), big.size());
  auto cut = wb.tryRequest("GET", "/cut.bin");
  EXPECT_FALSE(cut.ok()) << "a cut body reached the browser as if whole";
}

TEST(Proxy, the_offline_page_answers_when_the_site_cannot_be_reached) {
  Workbench wb;
  // The upstream drops the connection, so no answer comes back.
  wb.up->on("/api/categories", Answer::reset());
  auto r = wb.get("/api/categories");
  EXPECT_EQ(r.status, 502);
  EXPECT_EQ(r.headers.get("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(r.headers.get("Cache-Control"), "no-store");
  // The offline page names the upstream host and port and links back to the home path.
  EXPECT_EQ(r.body, "<!doctype html><meta charset=\"utf-8\"><title>网络暂时不通</title><p>这一页需要联网才能从 " +
                        wb.up->hostPort() +
                        " 读取。请检查教室网络后再试。</p><p><a href=\"/lumora/\">返回工作台</a></p>");
}

TEST(Proxy, bodies_over_their_caps_are_refused_and_never_stored) {
  Workbench wb;
  // A JSON answer of about 20 MiB exceeds the read cap, so the browser gets a 502 and nothing is
  // cached.
  wb.up->on("/lumora/chuqin/api/data", Answer::json("[" + std::string(20 * 1024 * 1024, ' ') + "]"));
  auto big = wb.get("/lumora/chuqin/api/data");
  EXPECT_EQ(big.status, 502);
  EXPECT_FALSE(fs::exists(wb.cacheFile("/lumora/chuqin/api/data")));

  // A request body one byte over 2 MiB is refused with 413 before it is forwarded; the upstream
  // count stays at 1, which is the earlier GET.
  auto tooLarge = wb.request("POST", "/lumora/chuqin/api/data", {}, std::string(2 * 1024 * 1024 + 1, 'x'));
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_EQ(wb.up->requestsTo("/lumora/chuqin/api/data").size(), 1u) << "the oversized body went upstream";

  wb.up->on("POST /echo", Answer::reply(200, "ok"));
  // A request body of exactly 2 MiB is forwarded whole, so the cap is inclusive.
  auto atCap = wb.request("POST", "/echo", {}, std::string(2 * 1024 * 1024, 'y'));
  EXPECT_EQ(atCap.status, 200);
  EXPECT_EQ(wb.up->requestsTo("/echo").at(0).body.size(), 2u * 1024 * 1024);
}

}  // namespace
}  // namespace corvane::testsupport
