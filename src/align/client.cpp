/*
 * Builds and sends the sync protocol's GET requests and checks their answers. doGET is the single
 * request path: it checks the URL, sets the headers, and makes at most two exchanges through a
 * GetSink, which decides from each answer's head whether to read the body. fetchManifest,
 * fetchStat and fetchContent each build their route URL on the trimmed base, call doGET with their
 * own cap and no cookie, and then check the status and body. The remaining helpers filter sync
 * paths, compare version strings and build the alignment client.
 */
#include "align/client.hpp"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <limits>

#include "align/texts.hpp"
#include "base/strings.hpp"
#include "base/texts.hpp"

namespace corvane::align {

namespace {

constexpr std::string_view kManifestRoute = "/lumora/desktop/manifest";
constexpr std::string_view kStatRoute = "/lumora/desktop/stat?path=";
constexpr std::string_view kContentRoute = "/lumora/desktop/content?path=";

// Collects one answer. It stops reading, without an error of its own, when
// the answer is to be retried, when the caller does not want the body, or
// at the cap.
class GetSink final : public platform::CollectSink {
 public:
  GetSink(size_t cap, bool retryServerErrors, const BodyWanted& wanted)
      : CollectSink(cap), retryServerErrors_(retryServerErrors), wanted_(wanted) {}

 protected:
  bool keep(const platform::ResponseHead& h) override {
    // On the first attempt the body of a 5xx answer is not read, because that attempt will be
    // retried; the second attempt reads it like any other answer.
    return !((retryServerErrors_ && h.status >= 500) || (wanted_ && !wanted_(h)));
  }

 private:
  bool retryServerErrors_;
  const BodyWanted& wanted_;
};
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool underRoute(std::string_view route, std::string_view base) {
  return route == base || (route.starts_with(base) && route.size() > base.size() && route[base.size()] == '/');
}

}  // namespace

bool sleepRetry(const Context& ctx) { return ctx.sleep(kRetryPause); }

Result<platform::HttpResponse> doGET(const Context& ctx, platform::HttpClient& client, const std::string& url,
                                     std::string_view session, size_t cap, const BodyWanted& wanted) {
  // A URL that does not parse fails here, before any header is built or anything is sent.
  if (auto u = boost::urls::parse_absolute_uri(url); !u) return Error{"parse \"" + url + "\": " + u.error().message()};
  platform::HttpRequest req;
  req.url = url;
  req.headers.set("User-Agent", corvane::texts::kUserAgent);
  req.headers.set("Accept", "*/*");
  req.headers.set("Accept-Encoding", "identity");
  if (!session.empty()) req.headers.set("Cookie", "lumora_session=" + std::string(session));

  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (auto e = ctx.err()) return *e;
    bool first = attempt == 1;
    GetSink sink(cap, first, wanted);
    auto out = client.exchange(req, sink, ctx.callOptions());
    // No head means no answer at all. The single retry waits first, and if the context ends during
    // that pause, the exchange's own error is returned.
    if (!out.gotHead) {
      if (first && sleepRetry(ctx)) continue;
      return out.status.error();
    }
    // Only the first attempt retries a 5xx. A 5xx on the second attempt comes back as an ordinary
    // response for the caller's status check.
    if (first && sink.resp.status >= 500) {
      Error noted{corvane::texts::status(sink.resp.status)};
      if (sleepRetry(ctx)) continue;
      return noted;
    }
    // A broken read counts as an error only when the sink did not stop it itself, so a body cut at
    // the cap or refused by wanted still returns the response.
    if (!out.status && !sink.stoppedHere) return out.status.error();
    return std::move(sink.resp);
  }
  // The second attempt always returns inside the loop, because every retry branch requires the
  // first attempt.
  return Error{"unreachable"};
}

std::string trimBase(std::string_view base) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base);
}

std::string manifestURL(std::string_view base) { return trimBase(base) + std::string(kManifestRoute); }
std::string statURL(std::string_view base, std::string_view path) {
  return trimBase(base) + std::string(kStatRoute) + queryEscape(path);
}
std::string contentURL(std::string_view base, std::string_view path) {
  return trimBase(base) + std::string(kContentRoute) + queryEscape(path);
}

Result<cache::WorkManifest> fetchManifest(const Context& ctx, platform::HttpClient& client, std::string_view base) {
  auto resp = doGET(ctx, client, manifestURL(base), {}, kManifestCap);
  if (!resp) return resp.error();
  if (resp->status != 200) return Error{texts::manifestStatus(resp->status)};
  auto m = cache::parseWorkManifest(resp->body);
  if (!m) return m.error();
  // A manifest with no pages list, or with an empty one, is refused even though it parsed.
  if (!m->pages || m->pages->empty()) return Error{std::string(texts::kNoPages)};
  return std::move(m).value();
}

Result<cache::FileStat> fetchStat(const Context& ctx, platform::HttpClient& client, std::string_view base,
                                  std::string_view path) {
  auto resp = doGET(ctx, client, statURL(base, path), {}, kStatCap);
  if (!resp) return resp.error();
  if (resp->status != 200) return Error{corvane::texts::status(resp->status)};
  auto st = cache::parseFileStat(resp->body);
  if (!st) return st.error();
  const auto& d = st->sha256;
  // The digest must be exactly 64 hex characters; upper and lower case both pass.
  if (d.size() != 64 || !std::all_of(d.begin(), d.end(), isHex)) return Error{std::string(texts::kNoDigest)};
  return std::move(st).value();
}

Result<std::string> fetchContent(const Context& ctx, platform::HttpClient& client, std::string_view base,
                                 std::string_view path) {
  auto resp = doGET(ctx, client, contentURL(base, path), {}, kContentCap);
  if (!resp) return resp.error();
  // A 200 with an empty body is also a failure, and its error text is built from that 200.
  if (resp->status != 200 || resp->body.empty()) return Error{texts::contentStatus(resp->status)};
  return std::move(resp->body);
}

bool safeSyncPath(std::string_view path) {
  // Parent steps and backslashes are refused anywhere in the path, including the query.
  if (path.empty() || contains(path, "..") || contains(path, "\\")) return false;
  std::string_view route = path, query;
  if (auto q = path.find('?'); q != std::string_view::npos) {
    route = path.substr(0, q);
    query = path.substr(q + 1);
  }
  // A query may not contain "/"; only the route part is checked against the rules below.
  if (!query.empty() && contains(query, "/")) return false;
  if (route.empty() || route[0] != '/') return false;
  // This is a plain prefix test, so "/lumora/desktopx" is refused as well.
  if (route.starts_with("/lumora/desktop")) return false;
  // underRoute matches the route itself or anything below it after a "/", so "/chengji/a" is
  // refused while "/chengjiabc" passes.
  return !underRoute(route, "/chengji") && !underRoute(route, "/diele");
}

std::vector<int64_t> versionParts(std::string_view version) {
  // The "v" is dropped only when it is the very first character, and this happens before trimming.
  if (version.starts_with('v')) version.remove_prefix(1);
  version = trimSpace(version);
  std::vector<int64_t> parts;
  if (version.empty()) return parts;
  for (auto piece : split(version, '.')) {
    int64_t n = 0;
    // Each piece counts only its leading digits, so "1.2rc3" gives [1, 2], and an empty or
    // non-numeric piece gives 0.
    for (char c : piece) {
      if (c < '0' || c > '9') break;
      int d = c - '0';
      // An absurdly long number stays at the largest value rather than wrapping.
      n = n > (std::numeric_limits<int64_t>::max() - d) / 10 ? std::numeric_limits<int64_t>::max() : n * 10 + d;
    }
    parts.push_back(n);
  }
  return parts;
}

bool versionLess(std::string_view a, std::string_view b) {
  auto pa = versionParts(a), pb = versionParts(b);
  // Missing parts count as 0, so "1.2" equals "1.2.0", and "1.9" is older than "1.10".
  for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    int64_t x = i < pa.size() ? pa[i] : 0;
    int64_t y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y;
  }
  return false;
}

std::unique_ptr<platform::HttpClient> newAlignClient(const std::string& caFile, std::chrono::milliseconds timeout) {
  platform::ClientOptions o;
  o.timeout = timeout;
  o.followRedirects = false;
  o.extraCaFile = caFile;
  return std::make_unique<platform::HttpClient>(o);
}

}  // namespace corvane::align
