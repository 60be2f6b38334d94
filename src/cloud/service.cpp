// The router of the stand-in and the classroom site's plain files: the game
// page, the published pages and images, and the published installer.
#include <chrono>

#include "base/strings.hpp"
#include "cloud/cloud.hpp"
#include "cloud/jsonio.hpp"
#include "cloud/texts.hpp"

namespace corvane::cloud {

// Milliseconds since the Unix epoch taken from the wall clock, the unit used for session expiries.
int64_t systemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The document used when the attendance row has never been written, with empty lists and three
// prize entries keyed by n values of 5, 10 and 15.
std::string defaultAttendanceData() {
  json::object data{
      {"classes", json::array{}},
      {"sessions", json::array{}},
      {"redeemed", json::object{}},
      {"prizes", json::array{json::object{{"n", 5}, {"title", "能量新星"}, {"gift", "10 枚学校金币"}},
                             json::object{{"n", 10}, {"title", "星际探索家"}, {"gift", "20 枚学校金币"}},
                             json::object{{"n", 15}, {"title", "银河小勇士"}, {"gift", "30 枚学校金币"}}}},
  };
  return json::serialize(data);
}

// Accepts only a page path under /lumora/ that is not an API path, and rejects "..", "//",
// backslashes, spaces, control bytes and DEL. For example "/lumora/notes/" passes, while
// "/lumora/api/me" and "/lumora//x" fail.
bool safeNext(std::string_view next) {
  if (!next.starts_with("/lumora/") || next.starts_with("/lumora/api/")) return false;
  if (contains(next, "..") || contains(next, "//") || contains(next, "\\")) return false;
  for (unsigned char c : next)
    if (c < 0x21 || c == 0x7f) return false;
  return true;
}

// The cookie value has the form "<expiry>.<token>", as login sets it, and only the part after the
// first dot is kept. Every matching cookie in every Cookie header is returned, so duplicates are
// each tried in turn.
std::vector<std::string> siteSessionTokens(const httpd::Request& req) {
  std::vector<std::string> tokens;
  for (auto header : req.headers.all("Cookie")) {
    for (auto item : split(header, ';')) {
      item = trimSpace(item);
      auto eq = item.find('=');
      if (eq == std::string_view::npos || item.substr(0, eq) != kSessionCookie) continue;
      auto value = item.substr(eq + 1);
      auto dot = value.find('.');
      if (dot != std::string_view::npos) tokens.emplace_back(value.substr(dot + 1));
    }
  }
  return tokens;
}

// Returns the stored expiry of the first token whose site session is still open; a store error
// counts as not logged in.
std::optional<int64_t> Cloud::siteLogin(const httpd::Request& req) {
  for (const auto& token : siteSessionTokens(req)) {
    auto expiry = store.sessionExpiry(SessionKind::site, token, nowMs());
    if (expiry && *expiry) return **expiry;
  }
  return std::nullopt;
}

namespace {

void sendFile(httpd::ResponseWriter& w, const PublishedFile& f) {
  w.header().set("Content-Type", f.contentType);
  w.header().set("Cache-Control", "no-cache");
  w.header().set("X-Content-Type-Options", "nosniff");
  w.send(200, f.bytes);
}

void serveInstaller(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  const auto& inst = c.options.installer;
  // The answer is 404 both when no installer is configured and when the path is not exactly its
  // file name.
  if (!inst || req.path != "/downloads/" + inst->fileName) return httpd::plainError(w, 404, texts::kNotPublished);
  if (req.method != "GET" && req.method != "HEAD") return w.send(405, "");
  w.header().set("Content-Type", "application/octet-stream");
  w.header().set("Content-Disposition", "attachment; filename=\"" + inst->fileName + "\"");
  w.header().set("Cache-Control", "no-cache");
  w.send(200, inst->bytes);
}

// The site's pages and images, found in the published table: first by path
// and query as listed ("/?v=3d"), then by path alone.
void serveSite(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.method != "GET" && req.method != "HEAD") return w.send(405, "");
  const PublishedFile* f = nullptr;
  // The full path with its query is looked up first, so a listed "/?v=3d" wins over "/".
  if (req.hasQuery) f = c.content.find(req.path + "?" + req.rawQuery);
  if (!f) f = c.content.find(req.path);
  if (!f) return httpd::plainError(w, 404, texts::kNotPublished);
  if (f->page && f->auth && !c.siteLogin(req)) {
    // A slash is appended, so "/lumora/notes" comes back as "/lumora/notes/", which login then
    // checks with safeNext.
    std::string target = req.path.ends_with('/') ? req.path : req.path + "/";
    return httpd::redirect(w, req, "/lumora/?next=" + queryEscape(target));
  }
  sendFile(w, *f);
}

}  // namespace

void Cloud::serveHTTP(httpd::Request& req, httpd::ResponseWriter& w) {
  const std::string& path = req.path;
  // The size check comes before routing, so every service answers an oversized body with 413.
  if (req.bodyTooLarge) return sendError(w, 413, texts::kDataTooLarge);
  if (path.starts_with("/lumora/api/")) return serveSiteLogin(*this, req, w);
  if (path == "/api/categories" || path.starts_with("/api/categories/")) return serveWordBanks(*this, req, w);
  if (path.starts_with("/lumora/chuqin/api/")) return serveAttendance(*this, req, w);
  if (path.starts_with("/lumora/desktop/")) return serveSync(*this, req, w);
  if (path.starts_with("/downloads/")) return serveInstaller(*this, req, w);
  // Any path not claimed by the prefixes above is served as a plain published file.
  serveSite(*this, req, w);
}

}  // namespace corvane::cloud
