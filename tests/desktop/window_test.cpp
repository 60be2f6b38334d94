// The desktop shell as a teacher meets it, under a virtual display (Xvfb)
// with no window manager. Each test runs a program the way the workbench
// starts: by default desktop_driver; set CORVANE_DESKTOP_PROGRAM to the
// workbench executable to run the same tests against it (the screenshot is
// then only checked for having something drawn, not for the stand-in page's
// colour).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "base/strings.hpp"
#include "base/texts.hpp"
#include "helpers.hpp"

extern char** environ;

namespace corvane::desktop {
namespace {

using namespace fixtures;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kScreenW = 1366;
constexpr int kScreenH = 768;
constexpr const char* kPageColour = "2A7AE2";  // desktop_driver's page

#ifdef CORVANE_WEBVIEW_MODULE
constexpr const char* kModule = CORVANE_WEBVIEW_MODULE;
constexpr const char* kNoWindowModule = CORVANE_WEBVIEW_NOWINDOW_MODULE;
#else
constexpr const char* kModule = nullptr;
constexpr const char* kNoWindowModule = nullptr;
#endif

bool onPath(const std::string& tool) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  for (auto dir : split(path, ':')) {
    if (!dir.empty() && ::access((std::string(dir) + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool waitUntil(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  auto until = Clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(200ms);
  }
}

// A process started with exactly the given environment; killed if the test
// leaves it running.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output,
        int displayFd = -1) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (displayFd >= 0) posix_spawn_file_actions_adddup2(&fa, displayFd, 3);
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    if (posix_spawnp(&pid_, a[0], &fa, nullptr, a.data(), e.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Child() {
    if (pid_ <= 0 || code_) return;
    ::kill(pid_, SIGTERM);
    if (!wait(5s)) {
      ::kill(pid_, SIGKILL);
      wait(5s);
    }
  }
  bool started() const { return pid_ > 0; }
  bool running() { return started() && !wait(0ms); }
  // The exit code (128 + signal when killed), or nothing while it runs on.
  std::optional<int> wait(std::chrono::milliseconds limit) {
    if (code_ || pid_ <= 0) return code_;
    waitUntil(limit, [&] {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) != pid_) return false;
      code_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return true;
    });
    return code_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> code_;
};

std::vector<std::string> baseEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") || v.starts_with("LUMORA_") ||
        v.starts_with("HOME=") || v.starts_with("XDG_") || v.starts_with("ASAN_OPTIONS=") ||
        v.starts_with("TSAN_OPTIONS="))
      continue;
    out.emplace_back(v);
  }
  // GTK and WebKit keep caches the sanitizers would report as leaks, and
  // hand work between their threads in ways the race detector cannot see.
  out.push_back("ASAN_OPTIONS=detect_leaks=0");
  out.push_back(std::string("TSAN_OPTIONS=suppressions=") + CORVANE_DESKTOP_TSAN_SUPPRESSIONS);
  return out;
}

// Xvfb on a display number it picks itself, so parallel runs never collide.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& logFile) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                 std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24", "-nolisten",
                                 "tcp"},
        baseEnvironment(), logFile, fds[1]);
    ::close(fds[1]);
    std::string number;
    auto until = Clock::now() + 15s;
    while (server_->started() && Clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char c;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  const std::string& name() const { return name_; }  // empty when it did not start

 private:
  std::unique_ptr<Child> server_;
  std::string name_;
};

struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
  bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Geometry& g) {
  return o << g.x << "," << g.y << " " << g.width << "x" << g.height;
}

class DesktopShell : public ::testing::Test {
 protected:
  static std::string program() {
    const char* p = std::getenv("CORVANE_DESKTOP_PROGRAM");
    return p && *p ? p : CORVANE_DESKTOP_DRIVER;
  }
  static bool usingDriver() { return program() == CORVANE_DESKTOP_DRIVER; }

  // The program with its configuration, browser root and home in the
  // scratch folder, on the virtual display unless display is empty.
  std::unique_ptr<Child> startProgram(const std::string& module, const std::string& display) {
    auto env = baseEnvironment();
    env.push_back("LUMORA_CONFIG_DIR=" + cfg);
    env.push_back("LUMORA_LISTEN=127.0.0.1:0");
    env.push_back("LUMORA_WEBVIEW_MODULE=" + module);
    env.push_back("LUMORA_BROWSER_ROOT=" + dir / "root");
    env.push_back("HOME=" + dir / "home");
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return std::make_unique<Child>(std::vector<std::string>{program()}, env, dir / "output.txt");
  }

  std::vector<std::string> runLog() const { return logMessages(cfg + "/运行日志.txt"); }
  std::string logText() const { return readText(cfg + "/运行日志.txt") + readText(dir / "output.txt"); }
  size_t logCount(std::string_view message) const {
    auto lines = runLog();
    return size_t(std::count(lines.begin(), lines.end(), std::string(message)));
  }
  std::string frontUrl() const {
    std::string prefix = format(texts::kStarted, {""});
    for (const auto& l : runLog())
      if (l.starts_with(prefix)) return l.substr(prefix.size());
    return {};
  }

  std::vector<std::string> expectedBrowserArguments(const std::string& url, bool withScreen) const {
    std::vector<std::string> want = {"--kiosk",
                                     url,
                                     "--user-data-dir=" + cfg + "/browser-profile",
                                     "--no-first-run",
                                     "--disable-sync",
                                     "--disable-extensions",
                                     "--start-fullscreen",
                                     "--autoplay-policy=no-user-gesture-required",
                                     "--disable-background-networking",
                                     "--disable-component-update"};
    if (withScreen) {
      want.push_back("--window-position=0,0");
      want.push_back("--window-size=" + std::to_string(kScreenW) + "," + std::to_string(kScreenH));
    }
    if (::geteuid() == 0) want.push_back("--no-sandbox");
    return want;
  }

  ScratchDir dir;
  const std::string cfg = dir / "cfg dir";  // a blank on the way to the profile
  const std::string stub = dir / "root/usr/bin/chromium";
};

// The tests that need a display: Xvfb, the X tools and the web view module.
class DesktopOnDisplay : public DesktopShell {
 protected:
  void SetUp() override {
    if (!kModule) GTEST_SKIP() << "web view module not built (webkit2gtk-4.1 missing)";
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xprop", "import", "convert"})
      if (!onPath(tool)) GTEST_SKIP() << tool << " not installed (scripts/setup.sh installs it)";
    display_ = std::make_unique<VirtualDisplay>(dir / "xvfb.txt");
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start: " << readText(dir / "xvfb.txt");
    plantStubBrowser(stub);
  }

  const std::string& display() const { return display_->name(); }

  // An X tool's standard output; bounded so a wedged display fails the test.
  std::string x(const std::string& command) const {
    std::string out;
    std::string full = "DISPLAY=" + display() + " timeout 20 " + command + " 2>/dev/null";
    if (std::FILE* p = ::popen(full.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }

  // The visible top-level window titled "Corvane", if any.
  std::string corvaneWindow() const {
    std::string ids = x("xdotool search --onlyvisible --name '^Corvane$'");
    auto lines = split(trimSpace(ids), '\n');
    return lines.size() == 1 ? std::string(trimSpace(lines[0])) : std::string();
  }

  Geometry geometry(const std::string& window) const {
    Geometry g;
    std::istringstream in(x("xwininfo -id " + window));
    auto value = [](const std::string& line, std::string_view key, int& out) {
      if (auto at = line.find(key); at != std::string::npos) out = std::atoi(line.c_str() + at + key.size());
    };
    for (std::string line; std::getline(in, line);) {
      value(line, "Absolute upper-left X:", g.x);
      value(line, "Absolute upper-left Y:", g.y);
      value(line, "Width:", g.width);
      value(line, "Height:", g.height);
    }
    return g;
  }

  // A screenshot of the whole display, kept beside the test for a look.
  std::string screenshot(const std::string& name) const {
    std::string file = (fs::current_path() / name).string();
    x("import -window root '" + file + "'");
    return file;
  }

  std::string pixel(const std::string& shot, int px, int py) const {
    return std::string(trimSpace(x("convert '" + shot + "' -format '%[hex:p{" + std::to_string(px) + "," +
                                   std::to_string(py) + "}]' info:")));
  }

  void press(const std::string& window, const std::string& keys) const {
    // No window manager hands out focus here; take it as a click would.
    x("xdotool windowfocus --sync " + window);
    x("xdotool key " + keys);
  }

 private:
  std::unique_ptr<VirtualDisplay> display_;
};

TEST_F(DesktopOnDisplay, the_window_covers_the_screen_undecorated_and_closing_it_ends_the_program) {
  auto child = startProgram(kModule, display());
  ASSERT_TRUE(child->started());
  std::string window;
  Geometry seen;
  const Geometry screen{0, 0, kScreenW, kScreenH};
  bool covered = waitUntil(60s, [&] {
    std::string w = corvaneWindow();
    if (w.empty()) return false;
    window = w;
    seen = geometry(window);
    return seen == screen;
  });
  ASSERT_TRUE(covered) << "window '" << window << "' at " << seen << "\n" << logText();

  // Motif hints: the decorations flag set, with no decorations.
  EXPECT_TRUE(contains(x("xprop -id " + window + " _MOTIF_WM_HINTS"), "= 0x2, 0x0")) << "decorated";

  std::string shot;
  if (usingDriver()) {
    // The page itself fills the screen, corner to corner.
    bool drawn = waitUntil(60s, [&] {
      shot = screenshot("desktop_window.png");
      return pixel(shot, 2, 2) == kPageColour && pixel(shot, kScreenW / 2, kScreenH / 2) == kPageColour &&
             pixel(shot, kScreenW - 3, kScreenH - 3) == kPageColour;
    });
    EXPECT_TRUE(drawn) << "page not drawn over the whole screen; see " << shot;
  } else {
    // Another program's page: drawn once the screen is more than one colour.
    bool drawn = waitUntil(60s, [&] {
      shot = screenshot("desktop_window.png");
      return std::atoi(x("convert '" + shot + "' -format '%k' info:").c_str()) > 1;
    });
    EXPECT_TRUE(drawn) << "nothing drawn; see " << shot;
  }
  EXPECT_TRUE(child->running());
  EXPECT_EQ(modeOf(cfg + "/webview"), 0700u);

  press(window, "alt+F4");
  auto code = child->wait(30s);
  ASSERT_TRUE(code) << "still running after the window was closed";
  EXPECT_EQ(*code, 0) << logText();
  EXPECT_FALSE(frontUrl().empty()) << logText();
  EXPECT_EQ(logCount(texts::kWebViewFailed), 0u);
  EXPECT_FALSE(fs::exists(stub + ".args")) << "a browser was started beside the window";
}

TEST_F(DesktopOnDisplay, without_a_window_the_kiosk_browser_starts_behind_a_message_box) {
  auto child = startProgram(kNoWindowModule, display());
  ASSERT_TRUE(child->started());
  auto args = stubArguments(stub, 30s);
  ASSERT_TRUE(args) << "no browser started\n" << logText();
  EXPECT_EQ(*args, expectedBrowserArguments(frontUrl(), true));

  std::string box;
  ASSERT_TRUE(waitUntil(30s, [&] { return !(box = corvaneWindow()).empty(); })) << "no message box\n"
                                                                              << logText();
  Geometry g = geometry(box);
  EXPECT_GT(g.width, 0);
  EXPECT_LT(g.width, kScreenW / 2) << "not a small box: " << g;
  screenshot("desktop_message_box.png");
  // The box keeps the program, and its server, alive.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(child->running());
  EXPECT_EQ(logCount(texts::kWebViewFailed), 1u) << logText();

  press(box, "Return");
  auto code = child->wait(30s);
  ASSERT_TRUE(code) << "still running after the box was dismissed";
  EXPECT_EQ(*code, 0) << logText();
  EXPECT_EQ(logCount(texts::kWebViewFailed), 1u);
}

// No display at all: no window and no box can be shown, so the program
// starts the browser and ends at once, as documented.
TEST_F(DesktopShell, without_a_display_the_browser_is_started_and_the_program_ends) {
  struct Case {
    const char* name;
    const char* module;
    size_t failedLines;  // a module that loads but cannot make a window says so
  } cases[] = {
      {"module loads, no display", kModule, 1},
      {"no module", "/nonexistent/libcorvane-webview.so", 0},
  };
  for (const auto& c : cases) {
    if (!c.module) {
      std::cout << "[ skipped ] " << c.name << ": web view module not built\n";
      continue;
    }
    SCOPED_TRACE(c.name);
    fs::remove_all(cfg);
    fs::remove(stub + ".args");
    plantStubBrowser(stub);
    auto child = startProgram(c.module, "");
    ASSERT_TRUE(child->started());
    auto code = child->wait(30s);
    ASSERT_TRUE(code) << "still running with nothing on screen";
    EXPECT_EQ(*code, 0) << logText();
    EXPECT_EQ(logCount(texts::kWebViewFailed), c.failedLines) << logText();
    auto args = stubArguments(stub, 10s);
    ASSERT_TRUE(args) << "no browser started\n" << logText();
    EXPECT_EQ(*args, expectedBrowserArguments(frontUrl(), false));
  }
}

}  // namespace
}  // namespace corvane::desktop
