/*
 * Serves classroom pages from one of three sources. At start-up loadBuiltinPages rewrites each
 * embedded page once into a PageMap. Per request, serveCatalogPage reads the catalog's manifest
 * once: without one, only the built-in map answers; with one, the manifest entry decides whether
 * the page exists and needs login, and the bytes come from the cache (rewritten per request) or
 * else the built-in copy. writePage applies the login gate and writeMissing renders the 404 texts.
 */
#include "pages/pages.hpp"

#include <optional>

#include "base/log.hpp"
#include "base/strings.hpp"
#include "base/texts.hpp"
#include "pages/embedded.hpp"
#include "pages/paths.hpp"
#include "pages/rewrite.hpp"

namespace corvane::pages {

namespace {

// The home page is public in both spellings, whatever the manifest says about login.
bool isHome(std::string_view path) { return path == "/lumora" || path == "/lumora/"; }

// A manifest without a page list behaves as an empty one, so every lookup misses.
const cache::ManifestFile* findPage(const cache::WorkManifest& m, std::string_view path) {
  if (!m.pages) return nullptr;
  for (const auto& e : *m.pages)
    if (e.path == path) return &e;
  return nullptr;
}

const std::string* builtInPage(const PageContext& ctx, std::string_view path) {
  if (!ctx.pages) return nullptr;
  auto it = ctx.pages->find(path);
  return it == ctx.pages->end() ? nullptr : it->second.get();
}

}  // namespace

PageMap loadBuiltinPages(const std::vector<std::string>& origins) {
  PageMap pages;
  // Both routes of a page name one file; rewrite it once and share it.
  std::map<std::string_view, std::shared_ptr<const std::string>> byFile;
  for (const auto& r : pageRoutes) {
    auto bytes = readEmbedded(r.file);
    if (!bytes) {
      log::line(format(texts::kMissingPage, {r.file, bytes.error().text}));
      continue;
    }
    // operator[] inserts a null pointer on a file's first route, so only that first route triggers
    // the rewrite; a file that failed to read never reaches here and gets no entry.
    auto& shared = byFile[r.file];
    if (!shared) shared = std::make_shared<const std::string>(rewriteDocument(*bytes, true, origins));
    pages.emplace(std::string(r.route), shared);
  }
  return pages;
}

bool serveCatalogPage(const PageContext& ctx, httpd::Request& req, httpd::ResponseWriter& w) {
  const std::string& path = req.path;
  // Read once: the alignment may swap in a new manifest meanwhile.
  auto manifest = ctx.catalog ? ctx.catalog->manifest() : nullptr;

  // No catalog or no manifest yet: built-in pages only, and every page except the home page needs
  // a login.
  if (!manifest) {
    const std::string* page = builtInPage(ctx, path);
    if (!page) return false;
    writePage(ctx, req, w, path, isHome(path), *page);
    return true;
  }

  const cache::ManifestFile* entry = findPage(*manifest, path);
  if (!entry) {
    // A "/lumora/..." page the manifest no longer lists gets the withdrawn page instead of falling
    // through. "/lumora" itself, API paths and desktop paths are left to the router.
    if (path.starts_with("/lumora/") && !isAPIPath(path) && !path.starts_with("/lumora/desktop/")) {
      writeMissing(w, texts::kPageWithdrawn);
      return true;
    }
    return false;
  }

  // cached keeps the rewritten copy alive until the page is written, since bytes only views it.
  // Built-in copies were already rewritten at load.
  std::optional<std::string> cached = ctx.catalog->read(path);
  std::string_view bytes;
  if (cached) {
    if (looksLikeHTML(entry->path)) cached = rewriteDocument(*cached, true, ctx.origins);
    bytes = *cached;
  } else if (const std::string* page = builtInPage(ctx, path)) {
    bytes = *page;
  } else {
    writeMissing(w, texts::kPageNotDownloaded);
    return true;
  }
  // An entry without the auth flag is public.
  writePage(ctx, req, w, path, !entry->auth || isHome(path), bytes);
  return true;
}

void writePage(const PageContext& ctx, const httpd::Request& req, httpd::ResponseWriter& w, std::string_view path,
               bool isPublic, std::string_view bytes) {
  // An unset loginValid counts as no login. For "/lumora/danci", next becomes "/lumora/danci/" and
  // the redirect is "/lumora/?next=" plus its escaped form.
  if (!isPublic && !(ctx.loginValid && ctx.loginValid())) {
    std::string next(path.empty() ? "/" : path);
    if (next.back() != '/') next.push_back('/');
    httpd::redirect(w, req, "/lumora/?next=" + queryEscape(next));
    return;
  }
  w.header().set("Content-Type", "text/html; charset=utf-8");
  w.header().set("Cache-Control", "no-store");
  w.header().set("X-Content-Type-Options", "nosniff");
  w.send(200, bytes);
}

// Sent with status 404 and no nosniff header, unlike writePage.
void writeMissing(httpd::ResponseWriter& w, std::string_view text) {
  w.header().set("Content-Type", "text/html; charset=utf-8");
  w.header().set("Cache-Control", "no-store");
  std::string body = R"(<!doctype html><meta charset="utf-8"><title>)";
  body.append(texts::kProductName).append("</title><p>").append(text);
  body.append(R"(</p><p><a href="/lumora/">)").append(texts::kBackToHome).append("</a></p>");
  w.send(404, body);
}

}  // namespace corvane::pages
