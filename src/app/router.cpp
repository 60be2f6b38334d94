// The router: a fixed sequence of tests on the decoded path. The order is the
// design — earlier steps shadow later ones.
#include "align/gate.hpp"
#include "align/page/align_page.hpp"
#include "align/serve.hpp"
#include "align/status.hpp"
#include "app/app.hpp"
#include "base/strings.hpp"
#include "cache/checks.hpp"
#include "pages/embedded.hpp"
#include "pages/paths.hpp"

namespace corvane::app {

void App::serveHTTP(httpd::Request& req, httpd::ResponseWriter& w) {
  if (!admitRequest(req, listenPort, w)) return;
  const std::string& path = req.path;
  const auto& env = alignEnv;

  // The alignment's own routes come before the gate, so they work while the
  // classroom is held.
  if (path == "/align" || path == align::kAlignPage) return align::serveAlignPage(req, w);
  if (path == align::kStatusRoute) return align::serveAlignStatus(alignStatus, w);
  if (path == "/lumora/desktop/host-update") return update::serveHostUpdate(updateEnv, req, w);
  if (path == align::kRetryRoute) return align::serveAlignRetry(env, req, w);

  if (align::shouldHold(env, path)) return httpd::redirect(w, req, align::kAlignPage);
  if (align::shouldAlignData(env, path)) {
    // A request that finds the run already claimed by another goes to the
    // same page: that run is the one it waits for.
    align::beginDataAlign(env);
    return httpd::redirect(w, req, align::kAlignPageData);
  }

  if (pages::isAPIPath(path)) {
    if (align::serveCachedAPI(env, req, w)) return;
    return upstream::proxy(proxyCtx, req, w);
  }
  if (auto d = align::serveCachedDirect(env, req, w); d.answered && d.servedHere) return;
  if (pages::serveCatalogPage(pageCtx, req, w)) return;
  if (align::serveCatalogAsset(env, req, w, path)) return;

  if (path.starts_with("/assets/")) {
    if (auto file = pages::localAsset(path)) {
      auto bytes = pages::readEmbedded(*file);
      if (bytes && cache::imageBytesOK(path, *bytes)) {
        w.header().set("Content-Type", pages::contentTypeFor(*file));
        w.header().set("Cache-Control", "public, max-age=86400");
        w.header().set("X-Content-Type-Options", "nosniff");
        w.header().set("X-Lumora-Cache", "bundle");
        return w.send(200, *bytes);
      }
    }
    return upstream::proxy(proxyCtx, req, w);
  }
  if (path == "/favicon.ico") return w.send(204, "");
  upstream::proxy(proxyCtx, req, w);
}

}  // namespace corvane::app
