/*
 * Serves the alignment cache to local requests before anything goes upstream. The three JSON
 * interfaces and the images the manifest lists are answered only from the cache. The root page and
 * "/assets/" paths use cache keys that include the query, with the plain root as fallback. When no
 * alignment is running, a miss triggers one direct download that is then served from the cache. A
 * false return leaves the request to the caller.
 */
#include "align/serve.hpp"

#include <array>

#include "align/sync.hpp"
#include "cache/checks.hpp"
#include "pages/paths.hpp"
#include "pages/rewrite.hpp"

namespace corvane::align {

namespace {

// Matched exactly against req.path, so a trailing slash or other spelling is not served here.
constexpr std::array<std::string_view, 3> kCachedInterfaces = {"/api/categories", "/lumora/chuqin/api/data",
                                                               "/lumora/chuqin/api/preclass-vocab"};
constexpr std::string_view kHtmlType = "text/html; charset=utf-8";

bool cachedInterface(std::string_view path) {
  for (auto p : kCachedInterfaces)
    if (p == path) return true;
  return false;
}

}  // namespace

// Besides the method and path checks, the cached copy must pass jsonOK with no marker. HEAD is
// sent the same bytes as GET.
bool serveCachedAPI(const AlignEnv& env, httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.method != "GET" && req.method != "HEAD") return false;
  if (!cachedInterface(req.path)) return false;
  auto bytes = env.catalog->read(req.path);
  if (!bytes || !cache::jsonOK(*bytes, "")) return false;
  w.header().set("Content-Type", "application/json; charset=utf-8");
  w.header().set("Cache-Control", "no-store");
  w.header().set("X-Lumora-Cache", "local");
  w.send(200, *bytes);
  return true;
}

bool writeCached(const AlignEnv& env, httpd::Request& req, httpd::ResponseWriter& w, std::string_view key,
                 std::string_view contentType, bool rewrite) {
  (void)req;
  auto bytes = env.catalog->read(key);
  if (!bytes || !cache::acceptBody(key, *bytes)) return false;
  // Only the root page is rewritten, using the configured origins; images are sent as stored.
  if (rewrite) *bytes = pages::rewriteDocument(*bytes, true, env.rewriteOrigins);
  w.header().set("Content-Type", contentType);
  w.header().set("Cache-Control", "no-store");
  w.header().set("X-Lumora-Cache", "local");
  w.send(200, *bytes);
  return true;
}

// servedHere is true for every "/" or "/assets/" request, answered or not. For example, "/?v=3d"
// tries key "/?v=3d", then "/".
DirectServed serveCachedDirect(const AlignEnv& env, httpd::Request& req, httpd::ResponseWriter& w) {
  const std::string& path = req.path;
  bool root = path == "/";
  if (!root && !path.starts_with("/assets/")) return {};
  bool rootQuery = root && !req.rawQuery.empty();
  std::string key = rootQuery ? "/?" + req.rawQuery : path;
  std::string_view type = root ? kHtmlType : pages::contentTypeFor(path);

  if (writeCached(env, req, w, key, type, root)) return {true, true};
  if (rootQuery && writeCached(env, req, w, "/", type, root)) return {true, true};

  // During a run nothing is downloaded here; the run is fetching it anyway.
  if (env.status->snapshot().finished && env.upstreamClient) {
    auto ctx = Context().withCancelCheck(req.clientGone).withTimeout(env.directDeadline);
    auto got = syncDirect(env, ctx, *env.upstreamClient, key);
    ctx.cancel();
    // syncDirect stored the bytes, so the answer is read back through the same cache check.
    if (got && writeCached(env, req, w, key, type, root)) return {true, true};
  }
  return {false, true};
}

// The check is imageBytesOK rather than acceptBody. Unlike the other answers, this one may be
// cached for a day.
bool serveCatalogAsset(const AlignEnv& env, httpd::Request& req, httpd::ResponseWriter& w, std::string_view path) {
  (void)req;
  auto manifest = env.catalog->manifest();
  if (!manifest || !manifest->assets || manifest->assets->empty()) return false;
  if (!path.starts_with("/assets/")) return false;
  bool listed = false;
  for (const auto& e : *manifest->assets)
    if (e.path == path) listed = true;
  if (!listed) return false;
  auto bytes = env.catalog->read(path);
  if (!bytes || !cache::imageBytesOK(path, *bytes)) return false;
  w.header().set("Content-Type", pages::contentTypeFor(path));
  w.header().set("Cache-Control", "public, max-age=86400");
  w.header().set("X-Content-Type-Options", "nosniff");
  w.send(200, *bytes);
  return true;
}

}  // namespace corvane::align
