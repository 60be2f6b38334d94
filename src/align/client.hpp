#pragma once
// The client side of the sync protocol: manifest, stat and content requests
// with one bounded retry, their records, the digest text, the version order
// and the rule for which paths may be synced. Also carries the resource
// sync's direct fetches, the only requests that send the login cookie.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "align/context.hpp"
#include "base/result.hpp"
#include "cache/manifest.hpp"
#include "platform/digest.hpp"
#include "platform/http_client.hpp"

namespace corvane::align {

// Bodies are read whole up to these caps; the rest is dropped.
inline constexpr size_t kManifestCap = 1 << 20;
inline constexpr size_t kStatCap = 1 << 20;
inline constexpr size_t kContentCap = 20 << 20;
inline constexpr size_t kDirectCap = 30 << 20;

inline constexpr std::chrono::milliseconds kRetryPause{200};
inline constexpr std::chrono::seconds kAlignRequestTimeout{20};

using platform::sha256Hex;

// Decides on an answer's head whether its body is read at all.
using BodyWanted = std::function<bool(const platform::ResponseHead&)>;

// One logical GET with at most two attempts: a send without any answer, or
// a 5xx, is tried once more after a 200 ms pause that the context cuts
// short; a 4xx never is. The body is read up to cap (overCap tells that more
// came) unless wanted says otherwise. A body that breaks off while being
// read gives the read error. A non-empty session value goes out as the
// "lumora_session" cookie.
Result<platform::HttpResponse> doGET(const Context& ctx, platform::HttpClient& client, const std::string& url,
                                     std::string_view session, size_t cap, const BodyWanted& wanted = {});

// True when the 200 ms pause ran out, false when the context ended first.
bool sleepRetry(const Context& ctx);

Result<cache::WorkManifest> fetchManifest(const Context& ctx, platform::HttpClient& client, std::string_view base);
Result<cache::FileStat> fetchStat(const Context& ctx, platform::HttpClient& client, std::string_view base,
                                  std::string_view path);
Result<std::string> fetchContent(const Context& ctx, platform::HttpClient& client, std::string_view base,
                                 std::string_view path);

// The sync base without its trailing "/" characters.
std::string trimBase(std::string_view base);
std::string manifestURL(std::string_view base);
std::string statURL(std::string_view base, std::string_view path);
std::string contentURL(std::string_view base, std::string_view path);

bool safeSyncPath(std::string_view path);
std::vector<int64_t> versionParts(std::string_view version);
// True when a is older than b.
bool versionLess(std::string_view a, std::string_view b);

// The alignment client: the given time-out per request, never follows a
// redirect, trusts the extra CA file beside the system store.
std::unique_ptr<platform::HttpClient> newAlignClient(const std::string& caFile,
                                                     std::chrono::milliseconds timeout = kAlignRequestTimeout);

}  // namespace corvane::align
