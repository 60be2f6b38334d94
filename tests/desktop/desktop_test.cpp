/*
 * Tests openDesktopWith through a FakeSystem whose callbacks record each request as a string and
 * answer with flags the test sets, so the order of window, browser, default-handler and
 * message-box requests can be checked against a table of cases. Each case sends the run log to its
 * own file and compares the messages logged. A global test environment points the web view module
 * variable at a path that does not exist, so in this process webview2Installed and
 * messageBoxResult are expected to fail.
 */
#include "desktop/desktop.hpp"

#include <gtest/gtest.h>

#include "base/texts.hpp"
#include "helpers.hpp"

namespace corvane::desktop {
namespace {

using namespace fixtures;

// Tests in this process never reach a real web view or display: the window
// tests run their own processes for that.
class NoWebViewModule : public ::testing::Environment {
 public:
  // The last argument of 1 overwrites any value already set in the environment that ran the tests.
  void SetUp() override { ::setenv("LUMORA_WEBVIEW_MODULE", "/nonexistent/libcorvane-webview.so", 1); }
};
// Registration happens during static initialisation, so the environment's SetUp runs before the
// first test; gtest takes ownership of the object.
[[maybe_unused]] auto* const noWebViewModule = ::testing::AddGlobalTestEnvironment(new NoWebViewModule);

// Records what openDesktop asked of the system, in order.
struct FakeSystem {
  bool installed = true;
  bool windowOpens = true;
  bool browserStarts = true;
  bool boxShows = true;
  std::vector<std::string> calls;

  // Each lambda captures this, so the returned DesktopSystem must not outlive the FakeSystem, and
  // the flags are read when a call is made, not when system() is called.
  DesktopSystem system() {
    return DesktopSystem{
        .webviewInstalled = [this] { return installed; },
        .showWindow =
            [this](const std::string& url, const std::string& dir, std::string_view) {
              calls.push_back("window " + url + " " + dir);
              return windowOpens;
            },
        .launchBrowser =
            [this](const std::string& url, const std::string& profile) {
              calls.push_back("browser " + url + " " + profile);
              return browserStarts;
            },
        .shellOpen = [this](const std::string& url) { calls.push_back("open " + url); },
        .messageBox = [this](const std::string& title, const std::string& text) -> Result<int> {
          calls.push_back("box " + title + " " + text);
          // A failed box stands for having no display to show it on.
          if (!boxShows) return Error{"no display"};
          return 1;
        },
    };
  }
};

TEST(OpenDesktop, each_path_asks_the_system_in_order_and_logs_only_a_failed_window) {
  ScratchDir dir;
  const std::string cfg = dir / "cfg";
  const std::string url = "http://127.0.0.1:9/align/";
  const std::string window = "window " + url + " " + cfg + "/webview";
  const std::string browser = "browser " + url + " " + cfg + "/browser-profile";
  const std::string boxBrowser = "box Corvane " + std::string(texts::kOpenedInBrowser);
  const std::string boxShell = "box Corvane " + std::string(texts::kTriedSystemBrowser);
  const std::string failed(texts::kWebViewFailed);
  // calls lists the expected requests in order, and log lists the expected messages without their
  // time; for example, in "no window: browser behind the box" the window fails, kWebViewFailed is
  // logged, then the browser starts with cfg/browser-profile and the kOpenedInBrowser box follows.
  struct Case {
    const char* name;
    bool installed, windowOpens, browserStarts, boxShows;
    std::vector<std::string> calls;
    std::vector<std::string> log;
  } cases[] = {
      {"window opens", true, true, true, true, {window}, {}},
      {"no window: browser behind the box", true, false, true, true, {window, browser, boxBrowser}, {failed}},
      {"no web view: straight to the browser", false, false, true, true, {browser, boxBrowser}, {}},
      {"no browser: default handler, second box", false, false, false, true, {browser, "open " + url, boxShell}, {}},
      {"no window, no browser", true, false, false, true, {window, browser, "open " + url, boxShell}, {failed}},
      {"no box: returns at once", true, false, true, false, {window, browser, boxBrowser}, {failed}},
  };
  for (const auto& c : cases) {
    std::string logFile = dir / (std::string(c.name) + ".log");
    // Aggregate initialisation follows declaration order: installed, windowOpens, browserStarts,
    // boxShows, then an empty call list.
    FakeSystem fake{c.installed, c.windowOpens, c.browserStarts, c.boxShows, {}};
    {
      // The inner scope ends the redirect before the log file is read below.
      CapturedLog log(logFile);
      openDesktopWith(fake.system(), url, cfg);
    }
    EXPECT_EQ(fake.calls, c.calls) << c.name;
    EXPECT_EQ(logMessages(logFile), c.log) << c.name;
  }
}

TEST(OpenDesktop, makes_its_folders_owner_only_and_goes_on_when_it_cannot) {
  ScratchDir dir;
  CapturedLog log(dir / "log.txt");
  const std::string cfg = dir / "cfg";
  FakeSystem fake;
  fake.windowOpens = false;
  openDesktopWith(fake.system(), "http://127.0.0.1:9/align/", cfg);
  // 0700 gives the owner read, write and search permissions and nobody else any access.
  EXPECT_EQ(modeOf(cfg + "/webview"), 0700u);
  EXPECT_EQ(modeOf(cfg + "/browser-profile"), 0700u);

  // Files where the folders belong: the window and the browser are still tried.
  const std::string blocked = dir / "blocked";
  // A plain file where the webview folder should go makes creating that folder fail; writeText
  // creates the blocked folder itself.
  writeText(blocked + "/webview", "", fs::perms::owner_read);
  writeText(blocked + "/browser-profile", "", fs::perms::owner_read);
  FakeSystem again;
  again.windowOpens = false;
  openDesktopWith(again.system(), "http://127.0.0.1:9/align/", blocked);
  // With the browser starting, the third call is the kOpenedInBrowser box.
  ASSERT_EQ(again.calls.size(), 3u);
  EXPECT_TRUE(again.calls[0].starts_with("window "));
  EXPECT_TRUE(again.calls[1].starts_with("browser "));
}

TEST(OpenDesktop, without_a_web_view_module_no_window_is_tried) {
  // The module path points nowhere in this process.
  EXPECT_FALSE(webview2Installed());
  auto box = messageBoxResult("Corvane", "x");
  EXPECT_FALSE(box.ok());
}

}  // namespace
}  // namespace corvane::desktop
