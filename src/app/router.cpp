// The router: a fixed sequence of tests on the decoded path. The order is the
// design — earlier steps shadow later ones.
#include "app/app.hpp"
#include "base/strings.hpp"
#include "cache/checks.hpp"
#include "pages/embedded.hpp"
#include "pages/paths.hpp"

namespace corvane::app {

void App::serveHTTP(httpd::Request& req, httpd::ResponseWriter& w) {
  if (!admitRequest(req, listenPort, w)) return;
  const std::string& path = req.path;

  if (pages::isAPIPath(path)) {
    return upstream::proxy(proxyCtx, req, w);
  }
  if (pages::serveCatalogPage(pageCtx, req, w)) return;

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
