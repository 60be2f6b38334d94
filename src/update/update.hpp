#pragma once
// Replacing the workbench with a newer installer that the cloud announces:
// download, verify, save, start it silently after a delay, and end.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "cache/manifest.hpp"
#include "httpd/http.hpp"
#include "platform/env.hpp"
#include "platform/http_client.hpp"

namespace corvane::update {

inline constexpr std::string_view kInstallerName = "lumora-setup.exe";
inline constexpr size_t kInstallerCap = 80 * 1024 * 1024;
inline constexpr std::chrono::seconds kDownloadTimeout{120};
inline constexpr std::chrono::milliseconds kExitDelay{400};
inline constexpr int kMaxRedirects = 10;

inline constexpr std::string_view kAccepted = "{\"ok\":true}";
inline constexpr std::string_view kRefused = "{\"ok\":false}";

// Error texts; they stay inside the host, the page only sees kRefused.
inline constexpr std::string_view kNoInstallerInfo = "没有可用的安装包信息";
inline constexpr std::string_view kAlreadyCurrent = "已经是当前版本";
inline constexpr std::string_view kDigestMismatch = "安装包校验不一致，已取消更新";
std::string installerStatus(int code);  // "安装包状态 %d"

// Starts the saved installer with its silent switch about two seconds from
// now, detached: this process neither waits for it nor keeps it.
Status launchInstaller(const std::string& path);
// Flushes buffered output and ends the process with the code at once; the
// orderly shutdown does not run.
[[noreturn]] void exitNow(int code);

// What the route needs from the rest of the workbench, as small seams.
struct UpdateEnv {
  // The host program remembered by the alignment status, read under its lock.
  std::function<std::optional<cache::HostUpdate>()> offeredHost;
  // True when the announced version is newer than the running one.
  std::function<bool(std::string_view announced)> isNewer;
  std::string caFile;  // extra PEM bundle trusted for the download, may be empty
  std::string tempDir = platform::tempDir();
  std::function<Status(const std::string& path)> startInstaller = launchInstaller;
  std::function<void(int code)> exitProcess = exitNow;
};

// Fetches the announced installer (redirects followed, at most 80 MiB),
// checks its digest and saves it as kInstallerName in env.tempDir. Gives the
// saved path.
Result<std::string> downloadHostUpdate(const UpdateEnv& env, const platform::CallOptions& call,
                                       const std::optional<cache::HostUpdate>& host);

// "/lumora/desktop/host-update". On success answers 200 at once and ends the
// process through env.exitProcess kExitDelay later.
void serveHostUpdate(const UpdateEnv& env, httpd::Request& req, httpd::ResponseWriter& w);

}  // namespace corvane::update
