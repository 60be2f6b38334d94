// The sync service: the manifest of the published content, and the stat and
// content of one listed path. Paths are looked up in the published table
// only, so nothing outside the content folder can be named.
#include "cloud/cloud.hpp"
#include "cloud/form.hpp"
#include "cloud/jsonio.hpp"
#include "cloud/texts.hpp"

namespace corvane::cloud {

namespace {

// The published file for the request's "path" field, or an answer already
// written.
const PublishedFile* lookup(Cloud& c, const httpd::Request& req, httpd::ResponseWriter& w, std::string& path) {
  auto value = formValue(req.rawQuery, "path");
  if (!value || !syncablePath(*value)) {
    sendError(w, 400, texts::kPathRefused);
    return nullptr;
  }
  path = *value;
  const PublishedFile* f = c.content.find(path);
  if (!f) sendError(w, 404, texts::kNotPublished);
  return f;
}

}  // namespace

void serveSync(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.method != "GET" && req.method != "HEAD") return w.send(405, "");
  const std::string& p = req.path;
  if (p == "/lumora/desktop/manifest") {
    auto m = c.content.manifest();
    if (const auto& inst = c.options.installer)
      m.host = cache::HostUpdate{inst->version, c.origin + "/downloads/" + inst->fileName, inst->sha256,
                                 int64_t(inst->bytes.size())};
    w.header().set("Content-Type", "application/json; charset=utf-8");
    w.header().set("Cache-Control", "no-store");
    return w.send(200, cache::encodeWorkManifest(m));
  }
  if (p == "/lumora/desktop/stat") {
    std::string path;
    const PublishedFile* f = lookup(c, req, w, path);
    if (!f) return;
    return sendJson(w, 200, json::object{{"path", path}, {"sha256", f->sha256}, {"bytes", int64_t(f->bytes.size())}});
  }
  if (p == "/lumora/desktop/content") {
    std::string path;
    const PublishedFile* f = lookup(c, req, w, path);
    if (!f) return;
    w.header().set("Content-Type", f->contentType);
    w.header().set("Cache-Control", "no-store");
    w.header().set("X-Content-Type-Options", "nosniff");
    return w.send(200, f->bytes);
  }
  sendError(w, 404, texts::kNotPublished);
}

}  // namespace corvane::cloud
