// Start-up and process life, through the real binary where the exit code
// matters and in-process where the desktop shell is replaced.
#include "app/run.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "base/strings.hpp"
#include "platform/fs.hpp"
#include "platform/http_client.hpp"

extern char** environ;

namespace corvane::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Makes a per-process folder for each name and empties it first; a name reused within one process
// gets the same folder again.
fs::path freshDir(const std::string& name) {
  auto d = fs::temp_directory_path() / ("corvane-run-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// A missing or unreadable log reads as an empty string, so pollers just try again.
std::string readLog(const fs::path& dir) {
  auto r = platform::readFile((dir / "运行日志.txt").string());
  return r ? *r : std::string();
}

// The real binary with a clean environment of our choosing.
class Process {
 public:
  // The child gets only the given variables plus HOME (the parent's, or /tmp) and a fixed PATH, so
  // no LUMORA setting of the parent process reaches it.
  explicit Process(std::vector<std::string> env) {
    std::vector<std::string> args{CORVANE_BINARY};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    env.push_back("HOME=" + std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp"));
    env.push_back("PATH=/usr/bin:/bin");
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A failed spawn counts as a non-fatal failure and leaves pid_ at -1, so the destructor sends
    // no signal.
    EXPECT_EQ(posix_spawn(&pid_, CORVANE_BINARY, nullptr, nullptr, argv.data(), envp.data()), 0);
  }
  ~Process() {
    // A child that is still running is killed and reaped, so no process outlives the test.
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Exit code, or -1 when it did not end within the wait.
  int wait(std::chrono::milliseconds limit = 10s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int st = 0;
      // WNOHANG lets the loop poll every 20 ms until the limit.
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        exited_ = true;
        // A death by signal reads as 128 plus the signal number, for example 137 for SIGKILL.
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  void signal(int sig) { ::kill(pid_, sig); }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

// Returns the first capture group of the first match in the log, or an empty string once the limit
// passes.
std::string waitForLogMatch(const fs::path& dir, const std::regex& re, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  std::smatch m;
  while (std::chrono::steady_clock::now() < end) {
    auto log = readLog(dir);
    if (std::regex_search(log, m, re)) return m[1].str();
    std::this_thread::sleep_for(20ms);
  }
  return {};
}

TEST(Run, headless_on_a_system_chosen_port_logs_its_url_and_ends_cleanly_on_a_signal) {
  for (int sig : {SIGINT, SIGTERM}) {
    auto dir = freshDir("headless" + std::to_string(sig));
    Process p({"LUMORA_NO_UI=1", "LUMORA_LISTEN=127.0.0.1:0", "LUMORA_CONFIG_DIR=" + dir.string(),
               "LUMORA_UPSTREAM=http://127.0.0.1:1"});
    // The pattern captures the real port from the start-up line that points at the alignment page.
    auto port = waitForLogMatch(dir, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d Corvane已启动，先对齐云端 http://127\.0\.0\.1:(\d+)/align/)"));
    ASSERT_FALSE(port.empty()) << readLog(dir);
    // A logged port of 0 would mean the system-chosen port was never read back.
    EXPECT_NE(port, "0");
    platform::HttpClient client;
    auto r = client.fetch({"GET", "http://127.0.0.1:" + port + "/favicon.ico", {}, {}}, 1024);
    ASSERT_TRUE(r.ok()) << r.error().text;
    // Answered locally: the favicon, or the gate's redirect while the classroom is held.
    EXPECT_TRUE(r->status == 204 || (r->status == 302 && r->headers.get("Location") == "/align/")) << r->status;
    p.signal(sig);
    // Either signal must end the process with exit code 0.
    EXPECT_EQ(p.wait(), 0) << "signal " << sig;
    fs::remove_all(dir);
  }
}

TEST(Run, start_up_failures_exit_with_code_one_and_say_why) {
  boost::asio::io_context io;
  // The acceptor holds a system-chosen port on all addresses, giving the listen case an address
  // that is already taken.
  boost::asio::ip::tcp::acceptor taken(io, {boost::asio::ip::make_address("0.0.0.0"), 0});
  std::string takenPort = std::to_string(taken.local_endpoint().port());
  struct Case {
    const char* name;
    std::vector<std::string> env;
  } cases[] = {
      {"plain http to a remote host", {"LUMORA_UPSTREAM=http://example.com"}},
      {"a path after the origin", {"LUMORA_UPSTREAM=https://example.com/lumora"}},
      {"a trailing slash", {"LUMORA_UPSTREAM=https://example.com/"}},
      {"another scheme", {"LUMORA_UPSTREAM=ftp://example.com"}},
      {"only the port of a taken address", {"LUMORA_LISTEN=:" + takenPort}},
  };
  for (const auto& c : cases) {
    auto dir = freshDir("fail");
    auto env = c.env;
    env.push_back("LUMORA_NO_UI=1");
    env.push_back("LUMORA_CONFIG_DIR=" + dir.string());
    // Cases that set no listen address get a free one, so only the case's own setting can cause
    // the failure.
    if (!contains(env[0], "LUMORA_LISTEN")) env.push_back("LUMORA_LISTEN=127.0.0.1:0");
    Process p(env);
    EXPECT_EQ(p.wait(), 1) << c.name;
    EXPECT_TRUE(contains(readLog(dir), "启动失败: ")) << c.name << ": " << readLog(dir);
    fs::remove_all(dir);
  }
}

TEST(Run, a_config_folder_that_cannot_be_made_fails_on_standard_error) {
  auto dir = freshDir("nodir");
  std::ofstream(dir / "file") << "x";
  // A regular file sits where a folder would have to be created, so the config folder cannot be
  // made and only the exit code is checked.
  Process p({"LUMORA_NO_UI=1", "LUMORA_CONFIG_DIR=" + (dir / "file" / "sub").string()});
  EXPECT_EQ(p.wait(), 1);
  fs::remove_all(dir);
}

// In-process: the desktop shell is a recorder that returns at once.
class InProcess : public ::testing::Test {
 protected:
  // setenv changes the environment of the whole test process, so TearDown must clear every
  // variable set here.
  void SetUp() override {
    dir = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ::setenv("LUMORA_CONFIG_DIR", dir.string().c_str(), 1);
    ::setenv("LUMORA_LISTEN", "127.0.0.1:0", 1);
    ::setenv("LUMORA_UPSTREAM", "http://127.0.0.1:1", 1);
    ::unsetenv("LUMORA_NO_UI");
  }
  void TearDown() override {
    for (auto v : {"LUMORA_CONFIG_DIR", "LUMORA_LISTEN", "LUMORA_UPSTREAM", "LUMORA_NO_UI"}) ::unsetenv(v);
    fs::remove_all(dir);
  }
  fs::path dir;
  std::vector<std::pair<std::string, std::string>> shown;
  DesktopShell shell() {
    // The recorder keeps each URL and config folder that run hands to the shell.
    return [this](const std::string& url, const std::string& cfg) { shown.emplace_back(url, cfg); };
  }
};

TEST_F(InProcess, only_the_single_character_one_means_headless) {
  // None of these values is exactly "1", so each run keeps the UI and calls the shell once with
  // the align URL and the config folder.
  for (const char* v : {"true", "yes", " 1", "1 "}) {
    shown.clear();
    ::setenv("LUMORA_NO_UI", v, 1);
    ASSERT_TRUE(run(shell()).ok()) << v;
    ASSERT_EQ(shown.size(), 1u) << v;
    EXPECT_TRUE(std::regex_match(shown[0].first, std::regex(R"(http://127\.0\.0\.1:\d+/align/)"))) << shown[0].first;
    EXPECT_EQ(shown[0].second, dir.string());
  }
}

TEST_F(InProcess, the_default_address_taken_means_another_instance_runs) {
  boost::asio::io_context io;
  boost::system::error_code ec;
  boost::asio::ip::tcp::acceptor holder(io);
  holder.open(boost::asio::ip::tcp::v4());
  // The test holds the address it then expects in the URL shown to the shell.
  holder.bind({boost::asio::ip::make_address("127.0.0.1"), 47231}, ec);
  if (!ec) holder.listen();  // otherwise something else holds it, which is just as taken
  ::setenv("LUMORA_LISTEN", kDefaultListen, 1);
  ASSERT_TRUE(run(shell()).ok());
  ASSERT_EQ(shown.size(), 1u);
  // run succeeds by pointing the shell at the instance already running, and it writes no manifest.
  EXPECT_EQ(shown[0].first, "http://127.0.0.1:47231/align/");
  EXPECT_TRUE(contains(readLog(dir), "Corvane已在运行，打开现有窗口"));
  EXPECT_FALSE(fs::exists(dir / "cache" / "manifest.json"));
}

TEST_F(InProcess, a_run_log_that_cannot_be_opened_does_not_stop_start_up) {
  // A folder at the log's path makes the log impossible to open, yet run still reaches the shell.
  fs::create_directories(dir / "运行日志.txt");
  ASSERT_TRUE(run(shell()).ok());
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace corvane::app
