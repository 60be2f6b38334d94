/*
 * Tests the desktop app's browser lookup and start. browserCandidates turns kBrowserTable and an
 * environment lookup into an ordered list of executable paths. browserArguments builds the command
 * line from the URL, the profile folder and a BrowserHost. launchAppBrowser walks the candidates
 * and starts the first one that runs. The fake lookup replaces the real environment, so candidate
 * lists can be checked without touching the process. The launch tests plant stub programs under a
 * scratch root named by LUMORA_BROWSER_ROOT, then read back the arguments each stub recorded.
 */
#include "desktop/browser.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "base/strings.hpp"
#include "base/texts.hpp"
#include "helpers.hpp"

namespace corvane::desktop {
namespace {

using namespace fixtures;
using namespace std::chrono_literals;

// Names not in the map give an empty string, so to browserCandidates an unset variable and one set
// to "" look the same.
EnvLookup fakeEnv(std::map<std::string, std::string> vars) {
  return [vars](const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
}

// With HOME set, every table row appears. With HOME unset or empty, the per-user rows are dropped
// instead of turning into ".local/..." paths relative to the working folder.
TEST(BrowserCandidates, rows_under_an_unset_or_empty_variable_are_skipped_not_made_relative) {
  auto withHome = browserCandidates(fakeEnv({{"HOME", "/home/t"}}));
  auto unset = browserCandidates(fakeEnv({}));
  auto empty = browserCandidates(fakeEnv({{"HOME", ""}}));
  EXPECT_EQ(withHome.size(), std::size(kBrowserTable));
  EXPECT_NE(std::find(withHome.begin(), withHome.end(), "/home/t/.local/share/flatpak/exports/bin/com.google.Chrome"),
            withHome.end());
  EXPECT_EQ(unset, empty);
  EXPECT_LT(unset.size(), withHome.size());
  for (const auto& p : unset) {
    EXPECT_EQ(p.front(), '/') << p;
    EXPECT_FALSE(contains(p, ".local")) << p;
  }
}

TEST(BrowserCandidates, chrome_then_chromium_then_edge) {
  auto c = browserCandidates(fakeEnv({{"HOME", "/h"}}));
  // Maps each path to a family: Chrome 0, Chromium 1, Edge 2, unknown -1. A sorted order with no
  // -1 proves the families come in that order.
  auto family = [](const std::string& p) {
    if (contains(p, "google") || contains(p, "Chrome")) return 0;
    if (icontains(p, "chromium")) return 1;
    if (icontains(p, "edge")) return 2;
    return -1;
  };
  std::vector<int> order;
  for (const auto& p : c) order.push_back(family(p));
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(order.front(), 0);
  EXPECT_EQ(order.back(), 2);
  EXPECT_EQ(std::count(order.begin(), order.end(), -1), 0);
  EXPECT_EQ(c.front(), "/opt/google/chrome/google-chrome");
}

TEST(BrowserCandidates, browser_root_moves_the_system_paths_and_leaves_per_user_ones) {
  // System rows get the root as a prefix; rows under HOME are left unchanged.
  auto c = browserCandidates(fakeEnv({{"HOME", "/h"}, {"LUMORA_BROWSER_ROOT", "/t/root"}}));
  for (const auto& p : c) EXPECT_TRUE(p.starts_with("/t/root/") || p.starts_with("/h/.local/")) << p;
  EXPECT_EQ(c.front(), "/t/root/opt/google/chrome/google-chrome");
}

// The expected list is the seven fixed arguments, then three always added. Window position and
// size follow when a screen is known, and --no-sandbox comes last when running as root. For a
// primary monitor at x 1920 that is 1920,0 and 1280,1024.
TEST(BrowserArguments, the_seven_then_what_this_platform_needs) {
  const std::vector<std::string> seven = {
      "--kiosk",      "http://127.0.0.1:47231/align/", "--user-data-dir=/cfg dir/browser-profile", "--no-first-run",
      "--disable-sync", "--disable-extensions",          "--start-fullscreen"};
  const std::vector<std::string> always = {"--autoplay-policy=no-user-gesture-required",
                                           "--disable-background-networking", "--disable-component-update"};
  struct Case {
    const char* name;
    BrowserHost host;
    std::vector<std::string> tail;
  } cases[] = {
      {"user, no display", {false, std::nullopt}, {}},
      {"root, no display", {true, std::nullopt}, {"--no-sandbox"}},
      {"user, screen", {false, platform::ScreenRect{0, 0, 1366, 768}},
       {"--window-position=0,0", "--window-size=1366,768"}},
      {"root, primary monitor right of another", {true, platform::ScreenRect{1920, 0, 1280, 1024}},
       {"--window-position=1920,0", "--window-size=1280,1024", "--no-sandbox"}},
  };
  for (const auto& c : cases) {
    auto want = seven;
    want.insert(want.end(), always.begin(), always.end());
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(browserArguments("http://127.0.0.1:47231/align/", "/cfg dir/browser-profile", c.host), want) << c.name;
  }
}

// Real starts of planted stand-ins under a private root.
class LaunchAppBrowser : public ::testing::Test {
 protected:
  // Points the browser root and HOME into the scratch folder, so launches can only find the
  // planted stubs.
  void SetUp() override {
    env.set("LUMORA_BROWSER_ROOT", dir / "root");
    env.set("HOME", dir / "home");
  }
  // Maps a system path such as "usr/bin/chromium" under the private root.
  std::string sys(const std::string& path) { return dir / ("root/" + path); }

  ScratchDir dir;
  ScopedEnv env;
  CapturedLog log{dir / "log.txt"};
  const std::string url = "http://127.0.0.1:5/align/";
  const std::string profile = dir / "my profile/browser-profile";
};

// Only Chrome's stub must record arguments within ten seconds. The profile path, blank included,
// arrives as one argument.
TEST_F(LaunchAppBrowser, chrome_is_started_when_chromium_is_there_too) {
  plantStubBrowser(sys("opt/google/chrome/google-chrome"));
  plantStubBrowser(sys("usr/bin/chromium"));
  ASSERT_TRUE(launchAppBrowser(url, profile));
  auto args = stubArguments(sys("opt/google/chrome/google-chrome"), 10s);
  ASSERT_TRUE(args);
  ASSERT_GE(args->size(), 7u);
  EXPECT_EQ((*args)[0], "--kiosk");
  EXPECT_EQ((*args)[1], url);
  EXPECT_EQ((*args)[2], "--user-data-dir=" + profile);  // blanks and all, one argument
  EXPECT_EQ(*args, browserArguments(url, profile, {::geteuid() == 0, std::nullopt}));
  // No .args file beside chromium shows it never ran.
  EXPECT_FALSE(fs::exists(sys("usr/bin/chromium.args")));
  EXPECT_TRUE(log.messages().empty());
}

// A directory at Chrome's path is passed over with no log line, and Chromium is started instead.
TEST_F(LaunchAppBrowser, a_folder_in_place_of_a_browser_is_skipped_without_a_word) {
  fs::create_directories(sys("opt/google/chrome/google-chrome"));
  plantStubBrowser(sys("usr/bin/chromium"));
  ASSERT_TRUE(launchAppBrowser(url, profile));
  EXPECT_TRUE(stubArguments(sys("usr/bin/chromium"), 10s));
  EXPECT_TRUE(log.messages().empty());
}

// A file without execute permission fails to start. Exactly one log line names it with the system
// error, and then Chromium is started.
TEST_F(LaunchAppBrowser, a_browser_that_cannot_start_is_logged_and_the_next_one_tried) {
  std::string broken = sys("opt/google/chrome/google-chrome");
  writeText(broken, "not a program\n", fs::perms::owner_read | fs::perms::owner_write);
  plantStubBrowser(sys("usr/bin/chromium"));
  ASSERT_TRUE(launchAppBrowser(url, profile));
  EXPECT_TRUE(stubArguments(sys("usr/bin/chromium"), 10s));
  auto lines = log.messages();
  ASSERT_EQ(lines.size(), 1u);
  // The message is formatted with the path and an empty detail; the logged line must begin with
  // it, and the error text follows.
  EXPECT_TRUE(lines[0].starts_with(format(texts::kCannotStartBrowser, {broken, ""}))) << lines[0];
  EXPECT_TRUE(contains(lines[0], "Permission denied")) << lines[0];
}

TEST_F(LaunchAppBrowser, nothing_installed_starts_nothing) {
  EXPECT_FALSE(launchAppBrowser(url, profile));
  EXPECT_TRUE(log.messages().empty());
}

// With HOME unset, a stub at the per-user path under the working folder must not run. The working
// folder is restored before the checks, so a failed check cannot leave it changed; 300 ms is the
// wait for arguments that should never appear.
TEST_F(LaunchAppBrowser, without_home_a_program_planted_under_the_working_folder_is_not_started) {
  env.set("HOME", std::nullopt);
  std::string planted = dir / ".local/share/flatpak/exports/bin/com.google.Chrome";
  plantStubBrowser(planted);
  auto cwd = fs::current_path();
  fs::current_path(dir.path());
  bool started = launchAppBrowser(url, profile);
  fs::current_path(cwd);
  EXPECT_FALSE(started);
  EXPECT_FALSE(stubArguments(planted, 300ms));
}

}  // namespace
}  // namespace corvane::desktop
