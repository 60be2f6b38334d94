/*
 * Brings single upstream resources into the cache. A manifest job first goes through the sync
 * service, where the stat digest must match the content, and falls back to a direct fetch only on
 * a 404. A direct fetch tries the sync service for non-API paths, then a plain GET with the
 * session cookie. Every result is checked with acceptBody and written under each alias of its
 * path, skipping aliases that already hold the same bytes. validLocal and localImage find an
 * existing copy, including embedded images.
 */
#include "align/sync.hpp"

#include "align/client.hpp"
#include "align/texts.hpp"
#include "base/strings.hpp"
#include "cache/catalog.hpp"
#include "cache/checks.hpp"
#include "pages/embedded.hpp"
#include "pages/paths.hpp"

namespace corvane::align {

namespace {

Error fixed(std::string_view text) { return Error{std::string(text)}; }

bool sameAsStat(std::string_view local, const cache::FileStat& st) {
  // Length first: the digest is taken only when the lengths agree.
  return int64_t(local.size()) == st.bytes && sha256Hex(local) == st.sha256;
}

// A failed store returns its error instead of the bytes.
Result<std::string> storeAndGive(const AlignEnv& env, std::string_view path, std::string bytes) {
  if (auto s = storeAliases(env, path, bytes); !s) return s.error();
  return bytes;
}

// A 200 whose declared length equals the local copy's keeps the local copy
// without reading the body. Never for a JSON interface: a word bank edited to
// the same length would stay stale in the cache that answers first.
bool lengthShortcut(const platform::ResponseHead& head, const std::optional<std::string>& local,
                    std::string_view path) {
  if (head.status != 200 || !local || contains(path, "/api/")) return false;
  // Only a positive whole number counts; a missing or malformed Content-Length disables the
  // shortcut.
  auto declared = parseInt64(trimSpace(head.headers.get("Content-Length")));
  return declared && *declared > 0 && *declared == int64_t(local->size());
}

// Redirects and 401 become skips; any other non-200 is a plain download failure.
bool skipStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 401;
}

}  // namespace

Error errSkip() { return fixed(texts::kSkip); }
bool isSkip(const Error& e) { return e.text == texts::kSkip; }

JobOutcome runAlignJob(const AlignEnv& env, const Context& ctx, platform::HttpClient& client, const AlignJob& job) {
  // On success, or any error other than a 404, the job returns what the catalog now holds for the
  // path, which may be an older copy beside the error.
  if (job.mode == kModeManifest) {
    auto s = syncOne(env, ctx, client, job.path);
    if (s || !contains(s.error().text, "状态 404")) {
      JobOutcome out;
      out.bytes = env.catalog->read(job.path).value_or(std::string());
      if (!s) out.err = s.error();
      return out;
    }
  }
  auto r = syncDirect(env, ctx, client, job.path);
  if (!r) return {{}, r.error()};
  return {std::move(r).value(), std::nullopt};
}

Status syncOne(const AlignEnv& env, const Context& ctx, platform::HttpClient& client, std::string_view path) {
  // Only paths safeSyncPath accepts are sent to the sync service.
  if (!safeSyncPath(path)) return fixed(texts::kPathRefused);
  auto st = fetchStat(ctx, client, env.syncBase, path);
  if (!st) return st.error();
  // An unchanged local copy costs no download but still refills any missing alias.
  if (auto local = validLocal(env, path); local && sameAsStat(*local, *st)) return storeAliases(env, path, *local);
  auto content = fetchContent(ctx, client, env.syncBase, path);
  if (!content) return content.error();
  // The digest is checked before the content check.
  if (sha256Hex(*content) != st->sha256) return fixed(texts::kDigestMismatch);
  if (!cache::acceptBody(path, *content)) return fixed(texts::kIncomplete);
  return storeAliases(env, path, *content);
}

Result<std::string> syncDirect(const AlignEnv& env, const Context& ctx, platform::HttpClient& client,
                               std::string_view path) {
  // A path with no cache file name could not be stored, so nothing is fetched.
  if (cache::cacheName(path).empty()) return fixed(texts::kPathRefused);
  auto local = validLocal(env, path);

  // API paths skip the sync service and always go direct with the cookie. Here, sync-service
  // failures fall through silently to the direct request.
  if (!contains(path, "/api/")) {
    if (auto st = fetchStat(ctx, client, env.syncBase, path)) {
      if (local && sameAsStat(*local, *st)) return storeAndGive(env, path, std::move(*local));
      auto content = fetchContent(ctx, client, env.syncBase, path);
      if (content && sha256Hex(*content) == st->sha256 && cache::acceptBody(path, *content))
        return storeAndGive(env, path, std::move(content).value());
    }
  }

  // The body is read only for a 200 that the length shortcut does not settle.
  BodyWanted wanted = [&](const platform::ResponseHead& h) {
    return h.status == 200 && !lengthShortcut(h, local, path);
  };
  auto resp = doGET(ctx, client, trimBase(env.syncBase) + std::string(path), env.sessionValue(), kDirectCap, wanted);
  if (!resp) return resp.error();
  if (resp->status == 200) {
    platform::ResponseHead head{resp->status, resp->headers};
    // The shortcut is checked again on the final head, since its body was not read.
    if (lengthShortcut(head, local, path)) return storeAndGive(env, path, std::move(*local));
    // A body past the cap is cut, and a cut body is never stored.
    if (resp->overCap || resp->body.empty() || !cache::acceptBody(path, resp->body)) return fixed(texts::kIncomplete);
    return storeAndGive(env, path, std::move(resp->body));
  }
  if (skipStatus(resp->status)) return errSkip();
  return fixed(texts::kDownloadFailed);
}

// Aliases are tried in aliasesFor order, each judged as content for path rather than for the
// alias.
std::optional<std::string> validLocal(const AlignEnv& env, std::string_view path) {
  for (const auto& alias : aliasesFor(path)) {
    auto bytes = env.catalog->read(alias);
    if (bytes && cache::acceptBody(path, *bytes)) return bytes;
  }
  if (cache::imagePath(path)) {
    auto img = localImage(env, path);
    if (img && cache::imageBytesOK(path, *img)) return img;
  }
  return std::nullopt;
}

std::optional<std::string> localImage(const AlignEnv& env, std::string_view path) {
  // The catalog copy comes first, then the embedded copy bundled with the program.
  if (auto bytes = env.catalog->read(path); bytes && cache::imageBytesOK(path, *bytes)) return bytes;
  if (auto file = pages::localAsset(path)) {
    auto bytes = pages::readEmbedded(*file);
    if (bytes && cache::imageBytesOK(path, *bytes)) return std::string(*bytes);
  }
  return std::nullopt;
}

Status storeAliases(const AlignEnv& env, std::string_view path, std::string_view bytes) {
  // A bad body is refused before any alias is written.
  if (!cache::acceptBody(path, bytes)) return fixed(texts::kIncomplete);
  auto digest = sha256Hex(bytes);
  Status first;
  for (const auto& alias : aliasesFor(path)) {
    auto have = env.catalog->read(alias);
    // Unchanged if both size and digest agree.
    if (have && have->size() == bytes.size() && sha256Hex(*have) == digest) continue;
    // The first failure is kept, and later aliases are still written.
    if (auto s = cache::storeCache(env.cacheDir, alias, bytes); !s && first) first = s;
  }
  return first;
}

}  // namespace corvane::align
