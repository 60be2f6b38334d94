/*
 * Builds the application object and the two request-admission rules. newApp loads the cache
 * catalog, creates the upstream HTTP client, then copies shared strings and raw pointers to
 * App-owned objects into four context structs (proxy, page, alignment, update), so handlers reach
 * them without going back to App. parseUpstreamOrigin checks an origin string step by step and
 * returns it unchanged. admitRequest is a Host and origin gate, answering 403 itself when it
 * refuses.
 */
#include "app/app.hpp"

#include "align/client.hpp"

#include <boost/url.hpp>

#include "base/strings.hpp"
#include "pages/rewrite.hpp"
#include "base/texts.hpp"

namespace corvane::app {

std::unique_ptr<App> newApp(std::unique_ptr<upstream::SessionStore> sess, const std::string& cacheDir,
                            const Settings& settings) {
  auto catalog = cache::Catalog::load(cacheDir);
  auto a = std::make_unique<App>();
  a->sess = std::move(sess);
  platform::ClientOptions opts;
  opts.timeout = std::chrono::seconds(90);
  // Redirect answers from the upstream come back to the caller as they are instead of being
  // followed.
  opts.followRedirects = false;
  opts.extraCaFile = settings.caFile;
  a->client = std::make_unique<platform::HttpClient>(opts);
  a->upstream = settings.upstream;
  a->syncBase = settings.upstream;
  a->cacheDir = cacheDir;
  a->catalog = std::move(catalog);
  a->caFile = settings.caFile;
  a->rewriteOrigins = pages::rewriteOrigins(settings.upstream);
  a->pages = pages::loadBuiltinPages(a->rewriteOrigins);

  // The lambdas below capture this raw pointer; it stays valid because they are stored inside the
  // same heap-allocated App.
  App* self = a.get();
  auto& pc = a->proxyCtx;
  pc.client = a->client.get();
  pc.session = a->sess.get();
  pc.upstream = a->upstream;
  pc.rewriteOrigins = a->rewriteOrigins;
  pc.cacheDir = a->cacheDir;
  pc.markDataDue = [self] { self->alignStatus.markDataDue(); };
  auto& gc = a->pageCtx;
  gc.catalog = a->catalog.get();
  gc.pages = &a->pages;
  gc.loginValid = [self] { return self->sess->valid(upstream::Clock::now()); };
  gc.origins = a->rewriteOrigins;
  auto& ae = a->alignEnv;
  ae.session = a->sess.get();
  ae.catalog = a->catalog.get();
  ae.pages = &a->pages;
  ae.status = &a->alignStatus;
  ae.holdUI = &a->holdUI;
  ae.tasks = &a->tasks;
  ae.cacheDir = a->cacheDir;
  ae.syncBase = a->syncBase;
  ae.caFile = a->caFile;
  ae.rewriteOrigins = a->rewriteOrigins;
  ae.upstreamClient = a->client.get();
  // alignHTTP has not been assigned at this point, so the environment receives a null pointer;
  // assigning alignHTTP later does not reach it.
  ae.alignHTTP = a->alignHTTP.get();
  auto& ue = a->updateEnv;
  ue.offeredHost = [self]() -> std::optional<cache::HostUpdate> {
    if (auto h = self->alignStatus.host()) return *h;
    return std::nullopt;
  };
  // True when this build's version sorts below the announced one.
  ue.isNewer = [](std::string_view announced) { return align::versionLess(texts::kVersion, announced); };
  ue.caFile = a->caFile;
  return a;
}

namespace {
bool loopbackHost(std::string_view host) {
  // IPv6 loopback is accepted both with and without brackets.
  return host == "127.0.0.1" || iequals(host, "localhost") || host == "[::1]" || host == "::1";
}
}  // namespace

Result<std::string> parseUpstreamOrigin(const std::string& text) {
  auto u = boost::urls::parse_absolute_uri(text);
  if (!u) return Error{"LUMORA_UPSTREAM 不是有效的地址: " + text};
  auto scheme = u->scheme();
  if (scheme != "https" && scheme != "http") return Error{"LUMORA_UPSTREAM 只能使用 https: " + text};
  if (u->has_userinfo() || u->encoded_host().empty())
    return Error{"LUMORA_UPSTREAM 需要主机名，不能带用户信息: " + text};
  if (!u->encoded_path().empty() || u->has_query() || u->has_fragment())
    return Error{"LUMORA_UPSTREAM 不能带路径、查询或结尾的斜杠: " + text};
  if (u->has_port() && u->port().empty()) return Error{"LUMORA_UPSTREAM 的端口为空: " + text};
  // Plain http is allowed only toward this machine.
  if (scheme == "http" && !loopbackHost(u->encoded_host()))
    return Error{"LUMORA_UPSTREAM 只有本机地址可以使用 http: " + text};
  return text;
}

bool admitRequest(const httpd::Request& req, unsigned short port, httpd::ResponseWriter& w) {
  std::string p = ":" + std::to_string(port);
  auto host = req.headers.get("Host");
  bool hostOK = false;
  // Host must equal one of the three loopback names plus ":port", without regard to case; with
  // port 47231, "LOCALHOST:47231" passes, while a bare "localhost" or another port is refused.
  for (std::string_view name : {"127.0.0.1", "localhost", "[::1]"})
    if (iequals(host, std::string(name) + p)) hostOK = true;
  if (!hostOK) {
    httpd::plainError(w, 403, texts::kForbidden);
    return false;
  }
  // Read-only methods skip the origin check below.
  if (req.method == "GET" || req.method == "HEAD" || req.method == "OPTIONS") return true;
  auto fetchSite = req.headers.get("Sec-Fetch-Site");
  // Same-site counts as foreign too; only same-origin, "none" or an absent header pass.
  bool crossSite = iequals(fetchSite, "cross-site") || iequals(fetchSite, "same-site");
  bool foreignOrigin = req.headers.has("Origin") && !iequals(req.headers.get("Origin"), "http://" + std::string(host));
  if (crossSite || foreignOrigin) {
    httpd::plainError(w, 403, texts::kForbidden);
    return false;
  }
  return true;
}

}  // namespace corvane::app
