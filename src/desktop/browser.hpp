#pragma once
// The kiosk-browser fallback: which installed Chromium-family browsers are
// tried, the command line they get, and the last-resort open.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webview.hpp"

namespace corvane::desktop {

// Names an environment variable's value; empty when unset.
using EnvLookup = std::function<std::string(const char* name)>;

struct BrowserCandidate {
  // The variable whose value the path is under, or nullptr for the file
  // system root (LUMORA_BROWSER_ROOT stands in for "/" when set, a seam for
  // tests that plant a browser).
  const char* variable;
  const char* path;
};

// Google Chrome, then Chromium, then Microsoft Edge; native installs before
// per-user and system-wide Flatpak exports.
inline constexpr BrowserCandidate kBrowserTable[] = {
    {nullptr, "opt/google/chrome/google-chrome"},
    {nullptr, "usr/bin/google-chrome-stable"},
    {"HOME", ".local/share/flatpak/exports/bin/com.google.Chrome"},
    {nullptr, "var/lib/flatpak/exports/bin/com.google.Chrome"},
    {nullptr, "usr/bin/chromium"},
    {nullptr, "usr/bin/chromium-browser"},
    {nullptr, "snap/bin/chromium"},
    {"HOME", ".local/share/flatpak/exports/bin/org.chromium.Chromium"},
    {nullptr, "var/lib/flatpak/exports/bin/org.chromium.Chromium"},
    {nullptr, "opt/microsoft/msedge/microsoft-edge"},
    {nullptr, "usr/bin/microsoft-edge-stable"},
    {"HOME", ".local/share/flatpak/exports/bin/com.microsoft.Edge"},
    {nullptr, "var/lib/flatpak/exports/bin/com.microsoft.Edge"},
};

// The candidate paths in order, built afresh from the environment. A row
// whose variable is unset or empty is left out: joined without it, the path
// would be relative to the working folder, where anyone could plant a
// program.
std::vector<std::string> browserCandidates(const EnvLookup& env);
std::vector<std::string> browserCandidates();

struct BrowserHost {
  bool asRoot = false;  // the browser refuses to start as root with its sandbox
  std::optional<platform::ScreenRect> screen;
};

// The browser's arguments after its path, in order.
std::vector<std::string> browserArguments(const std::string& url, const std::string& profileDir,
                                          const BrowserHost& host);

// Starts the first candidate that exists and is not a folder; true as soon
// as one started. A candidate that exists but fails to start is logged and
// skipped.
bool launchAppBrowser(const std::string& url, const std::string& profileDir);

// Hands the URL to the desktop's default handler; its outcome is not told.
void shellOpen(const std::string& url);

}  // namespace corvane::desktop
