#include "desktop/browser.hpp"

#include <sys/stat.h>

#include "base/log.hpp"
#include "base/strings.hpp"
#include "base/texts.hpp"
#include "platform/env.hpp"
#include "platform/process.hpp"

namespace corvane::desktop {

std::vector<std::string> browserCandidates(const EnvLookup& env) {
  std::string root = env("LUMORA_BROWSER_ROOT");
  if (root.empty()) root = "/";
  std::vector<std::string> out;
  for (const auto& c : kBrowserTable) {
    std::string base = c.variable ? env(c.variable) : root;
    if (base.empty()) continue;
    out.push_back(platform::joinPath(base, c.path));
  }
  return out;
}

std::vector<std::string> browserCandidates() {
  return browserCandidates([](const char* name) { return platform::getEnv(name); });
}

std::vector<std::string> browserArguments(const std::string& url, const std::string& profileDir,
                                          const BrowserHost& host) {
  std::vector<std::string> args = {
      "--kiosk",
      url,
      "--user-data-dir=" + profileDir,
      "--no-first-run",
      "--disable-sync",
      "--disable-extensions",
      "--start-fullscreen",
      // The pages play sounds on their own.
      "--autoplay-policy=no-user-gesture-required",
      // A classroom browser has no business phoning home or updating itself
      // in the middle of a lesson.
      "--disable-background-networking",
      "--disable-component-update",
  };
  // Without a window manager, kiosk and full-screen requests go unanswered;
  // an explicit place and size still cover the screen.
  if (host.screen) {
    args.push_back("--window-position=" + std::to_string(host.screen->x) + "," + std::to_string(host.screen->y));
    args.push_back("--window-size=" + std::to_string(host.screen->width) + "," +
                   std::to_string(host.screen->height));
  }
  if (host.asRoot) args.push_back("--no-sandbox");
  return args;
}

bool launchAppBrowser(const std::string& url, const std::string& profileDir) {
  std::optional<std::vector<std::string>> args;
  for (const auto& path : browserCandidates()) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    // Asked only once a browser is there: it may open the display.
    if (!args) args = browserArguments(url, profileDir, {platform::runningAsRoot(), platform::primaryScreen()});
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args->begin(), args->end());
    auto started = platform::spawnDetached(argv);
    if (started) return true;
    log::line(format(texts::kCannotStartBrowser, {path, started.error().text}));
  }
  return false;
}

void shellOpen(const std::string& url) { (void)platform::shellOpen(url); }

}  // namespace corvane::desktop
