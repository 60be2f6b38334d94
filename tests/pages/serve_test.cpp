/*
 * Drives serveCatalogPage through an in-memory writer to test which classroom pages are served,
 * redirected to the login page, withdrawn or left to the router. The tests run both without a
 * manifest and with one written into a temporary cache folder. Each fixture builds a PageContext
 * from a loaded catalog, a map of built-in pages and a login callback that reads a flag the test
 * flips between requests. The serve helper turns a path into a GET or HEAD request, runs the
 * handler once and collects the status, headers and body into an Answer.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "base/texts.hpp"
#include "cache/catalog.hpp"
#include "pages/pages.hpp"
#include "pages/rewrite.hpp"

namespace corvane::pages {

namespace {

// Records what a handler hands to the server.
class RecordingWriter : public httpd::ResponseWriter {
 public:
  // Counting sends lets serve assert that a handler answers at most once. started turns true only
  // after send, not after writeHeader.
  void send(int status, std::string_view body) override {
    ++sends;
    this->status = status;
    this->body = body;
  }
  // writeHeader records only the status. write appends, so streamed pieces pile up in the same
  // body string that send would set.
  void writeHeader(int status) override { this->status = status; }
  bool write(std::string_view bytes) override {
    body += bytes;
    return true;
  }
  bool flush() override { return true; }
  bool started() const override { return sends > 0; }
  void abortConnection() override {}

  int sends = 0;
  int status = 0;
  std::string body;
};

struct Answer {
  // answered holds the handler's return value. When it is false the path was left to other routes,
  // and status stays 0.
  bool answered = false;
  int status = 0;
  Headers headers;
  std::string body;
};

// Path, target and rawPath get the same string, so these tests never include a query or an escaped
// path.
Answer serve(const PageContext& ctx, std::string path, std::string method = "GET") {
  httpd::Request req;
  req.method = std::move(method);
  req.path = path;
  req.target = path;
  req.rawPath = path;
  RecordingWriter w;
  Answer a;
  a.answered = serveCatalogPage(ctx, req, w);
  // A second send would mean the handler answered twice.
  EXPECT_LE(w.sends, 1) << path;
  a.status = w.status;
  a.headers = w.header();
  a.body = w.body;
  return a;
}

// Rebuilds the exact 404 body the server writes around a message. The message goes in as given,
// without escaping.
std::string missingPage(std::string_view text) {
  return "<!doctype html><meta charset=\"utf-8\"><title>Corvane</title><p>" + std::string(text) +
         "</p><p><a href=\"/lumora/\">返回工作台</a></p>";
}

// Creates a unique folder from the mkdtemp template and deletes it with all its contents on
// destruction. write stores bytes in binary mode.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pages-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

const std::vector<std::string> kOrigins{std::string(texts::kDefaultUpstream)};

// Each page is registered under its route with and without a trailing slash, sharing one string,
// so either form finds it.
PageMap builtIn() {
  PageMap pages;
  auto add = [&](std::string route, std::string body) {
    auto page = std::make_shared<const std::string>(body);
    pages[route] = page;
    pages[route + "/"] = page;
  };
  add("/lumora", "<p>home</p>");
  add("/lumora/danci", "<p>built-in danci</p>");
  add("/lumora/bangdan", "<p>built-in bangdan</p>");
  add("/lumora/shiji", "<p>built-in shiji</p>");
  return pages;
}

}  // namespace

class ServeWithoutManifest : public ::testing::Test {
 protected:
  // An empty folder loads as a catalog without a manifest, which is asserted before every test.
  void SetUp() override {
    catalog = cache::Catalog::load(dir.path());
    ASSERT_EQ(catalog->manifest(), nullptr);
    ctx.catalog = catalog.get();
    ctx.pages = &pages;
    // Capturing this lets a later change to loggedIn take effect on the next request.
    ctx.loginValid = [this] { return loggedIn; };
    ctx.origins = kOrigins;
  }
  TempDir dir;
  std::unique_ptr<cache::Catalog> catalog;
  PageMap pages = builtIn();
  bool loggedIn = false;
  PageContext ctx;
};

TEST_F(ServeWithoutManifest, home_is_public_and_other_pages_need_a_login) {
  Answer home = serve(ctx, "/lumora/");
  EXPECT_TRUE(home.answered);
  EXPECT_EQ(home.status, 200);
  EXPECT_EQ(home.body, "<p>home</p>");
  EXPECT_EQ(home.headers.get("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(home.headers.get("Cache-Control"), "no-store");
  EXPECT_EQ(home.headers.get("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(serve(ctx, "/lumora").status, 200);

  // The slash is added before escaping, so both routes share one target.
  for (const char* path : {"/lumora/danci/", "/lumora/danci"}) {
    Answer a = serve(ctx, path);
    EXPECT_TRUE(a.answered) << path;
    EXPECT_EQ(a.status, 302) << path;
    EXPECT_EQ(a.headers.get("Location"), "/lumora/?next=%2Flumora%2Fdanci%2F") << path;
  }

  loggedIn = true;
  Answer danci = serve(ctx, "/lumora/danci");
  EXPECT_EQ(danci.status, 200);
  EXPECT_EQ(danci.body, "<p>built-in danci</p>");
}

TEST_F(ServeWithoutManifest, unknown_pages_are_left_to_the_router) {
  // A double slash, the site root and an API path are all left to the router.
  for (const char* path : {"/lumora/nosuchpage", "/lumora//", "/", "/lumora/api/me"}) {
    Answer a = serve(ctx, path);
    EXPECT_FALSE(a.answered) << path;
    EXPECT_EQ(a.status, 0) << path;
  }
}

TEST_F(ServeWithoutManifest, no_catalog_at_all_serves_the_built_in_pages) {
  ctx.catalog = nullptr;
  EXPECT_EQ(serve(ctx, "/lumora/").status, 200);
  EXPECT_EQ(serve(ctx, "/lumora/bangdan/").status, 302);
  EXPECT_FALSE(serve(ctx, "/lumora/nosuchpage").answered);
  // A context without a login check counts as logged out.
  ctx.loginValid = nullptr;
  EXPECT_EQ(serve(ctx, "/lumora/danci/").status, 302);
}

// HEAD gets the same status and headers as GET, and a logged-out HEAD also gets the redirect with
// its Location.
TEST_F(ServeWithoutManifest, head_gets_the_get_status_and_headers) {
  loggedIn = true;
  Answer a = serve(ctx, "/lumora/danci/", "HEAD");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.headers.get("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(a.headers.get("Cache-Control"), "no-store");
  EXPECT_EQ(a.headers.get("X-Content-Type-Options"), "nosniff");
  loggedIn = false;
  Answer redirect = serve(ctx, "/lumora/danci/", "HEAD");
  EXPECT_EQ(redirect.status, 302);
  EXPECT_EQ(redirect.headers.get("Location"), "/lumora/?next=%2Flumora%2Fdanci%2F");
}

class ServeWithManifest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manifest lists danci twice with conflicting auth, bangdan without auth, puding (which
    // has no built-in page), a non-HTML path, and "/lumora" with auth.
    dir.write("manifest.json", R"({
  "pages": [
    {"path": "/lumora/danci/", "auth": true},
    {"path": "/lumora/danci/", "auth": false},
    {"path": "/lumora/bangdan/"},
    {"path": "/lumora/puding/", "auth": true},
    {"path": "/notes.txt"},
    {"path": "/lumora", "auth": true}
  ],
  "assets": null,
  "host": null
})");
    catalog = cache::Catalog::load(dir.path());
    ASSERT_NE(catalog->manifest(), nullptr);
    ctx.catalog = catalog.get();
    ctx.pages = &pages;
    ctx.loginValid = [this] { return loggedIn; };
    ctx.origins = kOrigins;
  }
  void cache(std::string_view key, std::string_view bytes) {
    ASSERT_TRUE(cache::storeCache(dir.path(), key, bytes).ok()) << key;
  }
  TempDir dir;
  std::unique_ptr<cache::Catalog> catalog;
  PageMap pages = builtIn();
  bool loggedIn = false;
  PageContext ctx;
};

// Matching against the list is exact. "/lumora/danci" without its slash and "/lumora/" are
// withdrawn even though "/lumora/danci/" and "/lumora" are listed. "/lumora/x/../api/me" is
// withdrawn, so dot segments are not resolved into an API path.
TEST_F(ServeWithManifest, unlisted_classroom_pages_are_withdrawn_and_the_rest_go_on) {
  struct Case {
    const char* path;
    bool withdrawn;
  } cases[] = {
      {"/lumora/nosuchpage", true},
      {"/lumora/shiji/", true},  // built in, but dropped by the manifest
      {"/lumora/", true},
      {"/lumora/danci", true},
      {"/lumora/chuqin/api2", true},
      {"/lumora/desktop/nosuchpage", false},
      {"/lumora/api/me", false},
      {"/lumora/chuqin/api", false},
      {"/lumora/chuqin/api/x", false},
      {"/lumora/x/../api/me", true},
      {"/notes", false},
      {"/lumora/danci/qianxian/", true},
  };
  for (const auto& c : cases) {
    Answer a = serve(ctx, c.path);
    EXPECT_EQ(a.answered, c.withdrawn) << c.path;
    if (!c.withdrawn) {
      EXPECT_EQ(a.status, 0) << c.path;
      continue;
    }
    EXPECT_EQ(a.status, 404) << c.path;
    EXPECT_EQ(a.body, missingPage("这个板块已经从课堂里撤下。")) << c.path;
    EXPECT_EQ(a.headers.get("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(a.headers.get("Cache-Control"), "no-store");
  }
}

TEST_F(ServeWithManifest, listed_page_follows_the_first_entry_and_prefers_the_cached_copy) {
  // First entry says auth: a login is needed even though a later entry says not.
  Answer a = serve(ctx, "/lumora/danci/");
  EXPECT_EQ(a.status, 302);
  EXPECT_EQ(a.headers.get("Location"), "/lumora/?next=%2Flumora%2Fdanci%2F");

  loggedIn = true;
  EXPECT_EQ(serve(ctx, "/lumora/danci/").body, "<p>built-in danci</p>");

  // The expected body is the rewrite of the text with the origin already gone, which equals
  // rewriting the cached text because origin removal leaves the same document.
  cache("/lumora/danci/", "<body><a href=\"https://classroom.zeltolumora.com/lumora/\">x</a></body>");
  Answer cached = serve(ctx, "/lumora/danci/");
  EXPECT_EQ(cached.status, 200);
  EXPECT_EQ(cached.body, rewriteDocument("<body><a href=\"/lumora/\">x</a></body>", true, kOrigins));
  EXPECT_NE(cached.body.find("lumora-fit-text"), std::string::npos);
}

TEST_F(ServeWithManifest, entry_without_auth_is_shown_without_a_login) {
  Answer a = serve(ctx, "/lumora/bangdan/");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "<p>built-in bangdan</p>");
}

TEST_F(ServeWithManifest, home_route_is_public_even_when_listed_with_auth) {
  Answer a = serve(ctx, "/lumora");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "<p>home</p>");
}

// With or without a built-in map, a listed page with neither a cached nor a built-in copy gets the
// 404 rather than falling through.
TEST_F(ServeWithManifest, listed_page_with_no_copy_anywhere_is_not_downloaded) {
  for (bool withBuiltIn : {true, false}) {
    ctx.pages = withBuiltIn ? &pages : nullptr;
    Answer a = serve(ctx, "/lumora/puding/");
    EXPECT_TRUE(a.answered);
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.body, missingPage("这个板块的文件还没有下载到本机。请联网后重新打开Corvane。"));
  }
}

// "/notes.txt" is not HTML by path, so its cached text keeps the upstream URL and gets no fit
// block despite its "</body>".
TEST_F(ServeWithManifest, cached_page_that_is_not_html_by_path_is_served_unrewritten) {
  const std::string text = "see https://classroom.zeltolumora.com/x</body>";
  cache("/notes.txt", text);
  Answer a = serve(ctx, "/notes.txt");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, text);
}

// setManifest swaps the listing on the live catalog that the context points to. On the next
// request shiji is served and bangdan is withdrawn.
TEST_F(ServeWithManifest, a_swapped_manifest_takes_effect_on_the_next_request) {
  EXPECT_EQ(serve(ctx, "/lumora/shiji/").status, 404);
  auto next = std::make_shared<cache::WorkManifest>();
  cache::ManifestFile shiji;
  shiji.path = "/lumora/shiji/";
  next->pages = std::vector<cache::ManifestFile>{shiji};
  catalog->setManifest(next);
  Answer a = serve(ctx, "/lumora/shiji/");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "<p>built-in shiji</p>");
  EXPECT_EQ(serve(ctx, "/lumora/bangdan/").status, 404);
}

// The text is inserted without HTML escaping.
TEST(WriteMissing, writes_the_text_verbatim_in_the_404_page) {
  RecordingWriter w;
  writeMissing(w, "<b>a & b</b>");
  EXPECT_EQ(w.status, 404);
  EXPECT_EQ(w.body, missingPage("<b>a & b</b>"));
  EXPECT_EQ(w.header().get("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(w.header().get("Cache-Control"), "no-store");
}

// The next value gets a trailing slash unless it already has one, then is escaped as a query
// component. A space becomes "+", "/" becomes %2F, UTF-8 bytes are percent-encoded and "~" stays.
TEST(WritePage, next_target_adds_one_slash_and_escapes_as_a_query_component) {
  struct Case {
    const char* path;
    const char* location;
  } cases[] = {
      {"/lumora/danci", "/lumora/?next=%2Flumora%2Fdanci%2F"},
      {"/lumora/danci/", "/lumora/?next=%2Flumora%2Fdanci%2F"},
      {"", "/lumora/?next=%2F"},
      {"/a b/ü~", "/lumora/?next=%2Fa+b%2F%C3%BC~%2F"},
  };
  PageContext ctx;
  for (const auto& c : cases) {
    httpd::Request req;
    req.method = "GET";
    RecordingWriter w;
    // With an empty context and this flag false, writePage redirects, and the page body must not
    // leak into the response.
    writePage(ctx, req, w, c.path, false, "secret page");
    EXPECT_EQ(w.status, 302) << c.path;
    EXPECT_EQ(w.header().get("Location"), c.location) << c.path;
    EXPECT_EQ(w.body.find("secret page"), std::string::npos);
  }
}

}  // namespace corvane::pages
