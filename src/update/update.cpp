#include "update/update.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/strings.hpp"
#include "base/texts.hpp"
#include "platform/digest.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"

namespace corvane::update {

namespace {

// One update at a time per process: a second request must never write the
// installer file beside the first. Set from the start of a download until it
// fails or, after a started installer, until the process ends.
std::atomic<bool> busy{false};

bool hexDigest(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace

std::string installerStatus(int code) { return "安装包状态 " + std::to_string(code); }

Status launchInstaller(const std::string& path) {
  if (auto s = platform::makeExecutable(path); !s) return s;
  // The path reaches the shell as $0, never as part of the command text.
  return platform::spawnDetached({"/bin/sh", "-c", "sleep 2; exec \"$0\" /S", path});
}

void exitNow(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

Result<std::string> downloadHostUpdate(const UpdateEnv& env, const platform::CallOptions& call,
                                       const std::optional<cache::HostUpdate>& host) {
  if (!host || host->url.empty() || !hexDigest(host->sha256)) return Error{std::string(kNoInstallerInfo)};
  if (!env.isNewer || !env.isNewer(host->version)) return Error{std::string(kAlreadyCurrent)};

  platform::ClientOptions opts;
  opts.timeout = kDownloadTimeout;
  opts.followRedirects = true;
  opts.maxRedirects = kMaxRedirects;
  opts.extraCaFile = env.caFile;
  platform::HttpClient client(opts);

  platform::HttpRequest req;
  req.url = host->url;
  req.headers.set("User-Agent", texts::kUserAgent);
  auto resp = client.fetch(req, kInstallerCap, call);
  if (!resp) return resp.error();
  if (resp->status != 200) return Error{installerStatus(resp->status)};
  // A body cut at the cap is not the announced file, whatever its digest.
  if (resp->overCap || platform::sha256Hex(resp->body) != asciiLower(host->sha256))
    return Error{std::string(kDigestMismatch)};

  auto path = platform::joinPath(env.tempDir, std::string(kInstallerName));
  if (auto s = platform::writeAtomic(path, resp->body); !s) return s.error();
  return path;
}

void serveHostUpdate(const UpdateEnv& env, httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.method != "POST") {
    w.send(405, {});
    return;
  }
  auto host = env.offeredHost ? env.offeredHost() : std::nullopt;
  if (!host || !env.isNewer || !env.isNewer(host->version)) {
    w.send(409, kRefused);
    return;
  }
  bool idle = false;
  if (!busy.compare_exchange_strong(idle, true)) {
    w.send(409, kRefused);
    return;
  }

  platform::CallOptions call;
  call.deadline = std::chrono::steady_clock::now() + kDownloadTimeout;
  call.cancelled = req.clientGone;
  auto path = downloadHostUpdate(env, call, host);
  Status started = path ? env.startInstaller(*path) : Status(path.error());
  if (!started) {
    busy = false;
    w.send(502, kRefused);
    return;
  }

  w.header().set("Content-Type", "application/json; charset=utf-8");
  w.send(200, kAccepted);
  w.flush();
  // The answer goes first; the installer, started with a delay, takes over
  // once this process has ended.
  std::thread([exit = env.exitProcess] {
    std::this_thread::sleep_for(kExitDelay);
    // Only a stand-in exit returns; a request slipping in here dies with the process.
    busy = false;
    exit(0);
  }).detach();
}

}  // namespace corvane::update
