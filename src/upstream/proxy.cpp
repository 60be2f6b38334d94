/*
 * Forwards one local browser request to the upstream site and writes the answer back under the
 * local origin. proxy builds the upstream request with the stored session cookie and hands a
 * ProxySink to the client's exchange. The sink's head picks a branch from the path, method and
 * content type, then its data either streams chunks straight out or collects them up to a cap.
 * After exchange returns, proxy reads the sink's public fields and finishCollected caches JSON or
 * images, rewrites documents, or reports failure. Header rewriting helpers at the end are also
 * used on their own.
 */
#include "upstream/proxy.hpp"

#include <algorithm>
#include <array>
#include <boost/url.hpp>

#include "base/strings.hpp"
#include "base/texts.hpp"
#include "cache/catalog.hpp"
#include "cache/checks.hpp"
#include "pages/paths.hpp"
#include "pages/rewrite.hpp"
#include "platform/fs.hpp"

namespace corvane::upstream {

namespace {

// Caps on collected bodies; a body past its cap is treated like a cut read in finishCollected.
constexpr size_t kJsonCap = 20 * 1024 * 1024;
constexpr size_t kDocumentCap = 32 * 1024 * 1024;
constexpr std::string_view kLoginPrefix = "/lumora/api/login";
constexpr std::string_view kRevisionMarker = "\"revision\"";
// Matched against req.path exactly, so the query string never affects the match.
constexpr std::array<std::string_view, 3> kJsonInterfaces = {"/api/categories", "/lumora/chuqin/api/data",
                                                             "/lumora/chuqin/api/preclass-vocab"};

// Never copied back to the browser. Hop-by-hop headers (RFC 9110 7.6.1) are
// meaningless past this hop; lengths and codings change with rewriting;
// cookies and redirects come back rewritten; the site's CSP and HSTS would
// break the local plain-HTTP origin.
constexpr std::array<std::string_view, 14> kDroppedResponseHeaders = {
    "te",         "trailer",           "upgrade",          "location",         "connection",
    "keep-alive", "set-cookie",        "content-length",   "content-encoding", "transfer-encoding",
    "proxy-authenticate", "proxy-authorization", "content-security-policy", "strict-transport-security"};

// Header names compare case-insensitively, so "Set-Cookie" and "set-cookie" are both dropped.
bool dropped(std::string_view name) {
  return std::any_of(kDroppedResponseHeaders.begin(), kDroppedResponseHeaders.end(),
                     [&](std::string_view d) { return iequals(d, name); });
}

enum class Branch { SaveJson, ReadJson, Image, Document, Stream };

// Used only when no response head arrived at all; nothing has been written to w yet, so a full
// page can still go out.
void offlinePage(const ProxyContext& ctx, httpd::ResponseWriter& w) {
  w.header().set("Content-Type", "text/html; charset=utf-8");
  w.header().set("Cache-Control", "no-store");
  std::string body =
      "<!doctype html><meta charset=\"utf-8\"><title>网络暂时不通</title><p>这一页需要联网才能从 ";
  body += originHost(ctx.upstream);
  body += " 读取。请检查教室网络后再试。</p><p><a href=\"/lumora/\">返回工作台</a></p>";
  w.send(502, body);
}

void imageFailure(httpd::ResponseWriter& w) {
  w.header().set("Content-Type", "text/plain; charset=utf-8");
  w.header().set("Cache-Control", "no-store");
  w.send(502, texts::kImageIncomplete);
}

// Receives the upstream answer: copies and rewrites headers as soon as they
// arrive, then either streams the body through or collects it up to a cap.
class ProxySink final : public platform::BodySink {
 public:
  ProxySink(const ProxyContext& ctx, httpd::Request& req, httpd::ResponseWriter& w, bool jsonInterface)
      : ctx_(ctx), req_(req), w_(w), jsonInterface_(jsonInterface) {}

  // The session absorbs Set-Cookie before the login check, so valid() already reflects a cookie
  // issued by this very login answer. Set-Cookie and Location are dropped in the copy loop and
  // re-added in rewritten form. Branch order matters: JSON interfaces win regardless of content
  // type, and HEAD is never collected as an image or document. Only Stream writes the status line
  // here; collected branches send it later from finishCollected.
  bool head(const platform::ResponseHead& h) override {
    status = h.status;
    ctx_.session->absorbSetCookies(h.headers);
    if (req_.path.starts_with(kLoginPrefix) && ctx_.session->valid(Clock::now()) && ctx_.markDataDue)
      ctx_.markDataDue();
    for (const auto& [k, v] : h.headers.items())
      if (!dropped(k)) w_.header().add(canonicalHeaderKey(k), v);
    for (auto line : h.headers.all("Set-Cookie")) w_.header().add("Set-Cookie", rewriteSetCookie(line));
    if (auto loc = h.headers.get("Location"); !loc.empty())
      w_.header().set("Location", rewriteLocation(ctx_.upstream, loc));
    w_.header().set("Cache-Control", "no-store");
    contentType = std::string(h.headers.get("Content-Type"));

    bool getOrHead = req_.method == "GET" || req_.method == "HEAD";
    if (jsonInterface_ && !getOrHead) branch = Branch::SaveJson, cap = kJsonCap;
    else if (jsonInterface_) branch = Branch::ReadJson, cap = kJsonCap;
    else if (req_.method != "HEAD" && cache::imagePath(req_.path)) branch = Branch::Image, cap = kDocumentCap;
    else if (req_.method != "HEAD" && pages::shouldRewrite(contentType)) branch = Branch::Document, cap = kDocumentCap;
    else branch = Branch::Stream;

    // A bank deleted under /api/categories/<id> changes the list too; a
    // cached list that still offers it would answer before the network.
    if (!getOrHead && status >= 200 && status <= 299 && req_.path.starts_with("/api/categories/")) {
      // Only a 2xx non-GET/HEAD answer under a bank's path removes the cached list.
      if (auto f = cache::cacheFile(ctx_.cacheDir, "/api/categories"); !f.empty()) (void)platform::removeFile(f);
    }
    if (branch == Branch::Stream) w_.writeHeader(status);
    return true;
  }

  // On a collected branch, a chunk that would pass the cap is not appended; for example 19.5 MiB
  // collected plus a 1 MiB chunk against 20 MiB sets overCap and returns false. A streamed HEAD
  // answer discards any bytes.
  bool data(std::string_view bytes) override {
    if (branch == Branch::Stream) {
      if (req_.isHead()) return true;
      return w_.write(bytes) && w_.flush();
    }
    if (body.size() + bytes.size() > cap) {
      overCap = true;
      return false;
    }
    body.append(bytes);
    return true;
  }

  // Public so proxy and finishCollected can read the outcome after exchange returns.
  int status = 0;
  std::string contentType;
  Branch branch = Branch::Stream;
  size_t cap = 0;
  std::string body;
  bool overCap = false;

 private:
  const ProxyContext& ctx_;
  httpd::Request& req_;
  httpd::ResponseWriter& w_;
  bool jsonInterface_;
};

// Runs only for collected branches, after the whole exchange; readFailed covers both a broken read
// and overCap.
void finishCollected(const ProxyContext& ctx, httpd::Request& req, httpd::ResponseWriter& w, ProxySink& sink,
                     bool readFailed) {
  const std::string& path = req.path;
  switch (sink.branch) {
    case Branch::SaveJson:
      if (readFailed) return httpd::plainError(w, 502, texts::kCloudAnswerCut);
      if (sink.status >= 200 && sink.status <= 299) {
        // A successful write to the list itself invalidates the cached list instead of storing the
        // write's answer; other writes are cached only when the answer carries a revision field.
        if (path == "/api/categories") {
          if (auto f = cache::cacheFile(ctx.cacheDir, "/api/categories"); !f.empty()) (void)platform::removeFile(f);
        } else if (contains(sink.body, kRevisionMarker)) {
          (void)cache::storeCache(ctx.cacheDir, path, sink.body);
        }
      }
      return w.send(sink.status, sink.body);
    case Branch::ReadJson:
      if (readFailed) return httpd::plainError(w, 502, texts::kCloudAnswerCut);
      // Reads are cached only for a 200 with a non-empty body, so error answers never replace a
      // good cached copy.
      if (sink.status == 200 && !sink.body.empty()) (void)cache::storeCache(ctx.cacheDir, path, sink.body);
      w.header().set("Content-Type", "application/json; charset=utf-8");
      return w.send(sink.status, sink.body);
    case Branch::Image:
      // Any failure gives the plain 502 image message, never the upstream status or body; a good
      // image is always sent as 200.
      if (readFailed || sink.status != 200 || !cache::imageBytesOK(path, sink.body)) return imageFailure(w);
      (void)cache::storeCache(ctx.cacheDir, path, sink.body);
      w.header().set("Content-Type", pages::contentTypeFor(path));
      w.header().set("X-Lumora-Cache", "network");
      w.header().set("X-Content-Type-Options", "nosniff");
      return w.send(200, sink.body);
    case Branch::Document: {
      if (readFailed) return httpd::plainError(w, 502, texts::kCloudAnswerCut);
      bool html = icontains(sink.contentType, "text/html");
      // The html flag tells the rewriter whether the body is HTML or another rewritable type.
      return w.send(sink.status, pages::rewriteDocument(sink.body, html, ctx.rewriteOrigins));
    }
    // Headers and body already went out as they arrived.
    case Branch::Stream:
      return;
  }
}

}  // namespace

// The key is recased only when every character is a token character; otherwise it is returned
// untouched. Each letter after a hyphen or at the start is uppercased, all others lowercased:
// "content-TYPE" gives "Content-Type", "x-lumora-cache" gives "X-Lumora-Cache".
std::string canonicalHeaderKey(std::string_view name) {
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 std::string_view("!#$%&'*+.^_`|~").find(c) != std::string_view::npos;
    if (!token) return std::string(name);
  }
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = char(c - 32);
    else if (!upper && c >= 'A' && c <= 'Z') c = char(c + 32);
    upper = c == '-';
  }
  return out;
}

// An origin without "://" is returned whole.
std::string originHost(std::string_view origin) {
  auto pos = origin.find("://");
  return std::string(pos == std::string_view::npos ? origin : origin.substr(pos + 3));
}

std::string rewriteReferer(std::string_view upstream, std::string_view referer) {
  std::string fallback = std::string(upstream) + "/lumora/";
  if (referer.empty()) return fallback;
  auto u = boost::urls::parse_uri_reference(referer);
  if (!u) return fallback;
  std::string host = u->has_authority() ? std::string(u->encoded_host()) : std::string();
  if (host.empty() || host == "127.0.0.1" || host == "localhost") {
    std::string out(upstream);
    auto path = u->encoded_path();
    out += path.empty() ? std::string_view("/") : std::string_view(path);
    if (u->has_query()) {
      out += '?';
      out += u->encoded_query();
    }
    return out;
  }
  return std::string(referer);
}

std::string rewriteLocation(std::string_view upstream, std::string_view location) {
  std::string host = originHost(upstream);
  for (std::string prefix : {"https://" + host, "https://www." + host, "http://" + host, "http://www." + host}) {
    if (location.starts_with(prefix)) return std::string(location.substr(prefix.size()));
  }
  return std::string(location);
}

void proxy(const ProxyContext& ctx, httpd::Request& req, httpd::ResponseWriter& w) {
  // Checked first, before any upstream traffic.
  if (req.bodyTooLarge) return httpd::plainError(w, 413, texts::kRequestTooLarge);

  platform::HttpRequest up;
  up.method = req.method;
  // rawPath and rawQuery keep the browser's percent-encoding as sent.
  up.url = ctx.upstream + req.rawPath;
  if (req.hasQuery) up.url += "?" + req.rawQuery;
  if (!boost::urls::parse_absolute_uri(up.url) || up.method.empty())
    return httpd::plainError(w, 502, texts::kCannotReachCloud);
  // Only methods other than GET and HEAD carry a body upstream.
  if (req.method != "GET" && req.method != "HEAD") up.body = req.body;

  up.headers.set("User-Agent", texts::kUserAgent);
  // Asking for identity keeps the body bytes as sent, which matters because Content-Encoding is
  // dropped from the answer and documents are rewritten.
  up.headers.set("Accept-Encoding", "identity");
  // Only these three browser headers are forwarded; Origin and Referer below are always replaced.
  for (auto name : {"Accept", "Content-Type", "Authorization"})
    if (auto v = req.headers.get(name); !v.empty()) up.headers.set(name, v);
  up.headers.set("Origin", ctx.upstream);
  up.headers.set("Referer", rewriteReferer(ctx.upstream, req.headers.get("Referer")));
  // Any session cookie the browser sent is replaced by the stored one; with no stored value the
  // browser's Cookie header passes unchanged.
  auto cookie = upsertCookie(req.headers.get("Cookie"), kSessionCookie, ctx.session->headerValue());
  if (!cookie.empty()) up.headers.set("Cookie", cookie);

  bool jsonInterface = std::find(kJsonInterfaces.begin(), kJsonInterfaces.end(), req.path) != kJsonInterfaces.end();
  ProxySink sink(ctx, req, w, jsonInterface);
  platform::CallOptions call;
  call.cancelled = req.clientGone;
  auto outcome = ctx.client->exchange(up, sink, call);
  // No head means the site was not reached, so the offline page is shown instead of an error text.
  if (!outcome.gotHead) return offlinePage(ctx, w);
  bool failed = !outcome.status.ok();
  if (sink.branch == Branch::Stream) {
    // A body cut short must not look whole to the browser.
    if (failed) w.abortConnection();
    return;
  }
  // A stream that failed mid-body is cut off above, since its headers are already out.
  finishCollected(ctx, req, w, sink, failed || sink.overCap);
}

}  // namespace corvane::upstream
