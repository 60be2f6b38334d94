#include "update/update.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "base/strings.hpp"
#include "base/texts.hpp"
#include "httpd/server.hpp"
#include "platform/digest.hpp"
#include "platform/fs.hpp"
#include "support/fake_upstream.hpp"

namespace corvane::update {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::Answer;
using testsupport::FakeUpstream;
namespace fs = std::filesystem;

// Dotted versions, a missing piece counting as 0; enough for these tests.
bool olderThan(std::string_view a, std::string_view b) {
  // atol turns any non-numeric piece into 0. Examples: ("1.4.0", "1.4") compares 1,4,0 with 1,4,0
  // and is false; ("1.4.0", "1.4.1") is true; an empty version compares as all zeros, so it is
  // never newer than 1.4.0.
  auto parts = [](std::string_view v) {
    std::vector<long> out;
    for (auto piece : split(v, '.')) out.push_back(std::atol(std::string(piece).c_str()));
    return out;
  };
  auto pa = parts(a), pb = parts(b);
  for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y;
  }
  return false;
}

// What the seams saw. Shared with the detached exit task, which may outlive a test.
struct Probe {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> started;
  int exits = 0;
  int exitCode = -1;
  Clock::time_point exitAt;

  // The predicate returns true at once if an exit already happened and protects against spurious
  // wakeups; the result is false only when the limit runs out.
  bool waitForExit(std::chrono::milliseconds limit) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, limit, [&] { return exits > 0; });
  }
  int exitCount() {
    std::lock_guard lock(mu);
    return exits;
  }
  std::vector<std::string> startedPaths() {
    std::lock_guard lock(mu);
    return started;
  }
};

// The bytes the default offer announces by digest and the fake serves as the installer.
const std::string kInstaller = "MZ pretend installer\n";

class HostUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = FakeUpstream::start();
    ASSERT_TRUE(fake.ok()) << fake.error().text;
    up = std::move(*fake);
    // The process id plus a per-process counter makes each test's directory unique, and remove_all
    // clears anything a crashed earlier run left behind.
    static int counter = 0;
    dir = fs::temp_directory_path() / ("corvane-update-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);

    // Read under offerMu because serveHostUpdate calls it on the server thread while the test may
    // be changing the offer.
    env.offeredHost = [this] {
      std::lock_guard lock(offerMu);
      return offer;
    };
    env.isNewer = [](std::string_view v) { return olderThan("1.4.0", v); };
    env.caFile = up->caFile();
    env.tempDir = (dir / "tmp").string();  // made by the save
    // The shared_ptr to Probe is captured by value, so a start or exit that runs after the fixture
    // is gone still writes into a live Probe.
    env.startInstaller = [p = probe](const std::string& path) {
      std::lock_guard lock(p->mu);
      p->started.push_back(path);
      return Status{};
    };
    env.exitProcess = [p = probe](int code) {
      std::lock_guard lock(p->mu);
      p->exits++;
      p->exitCode = code;
      p->exitAt = Clock::now();
      p->cv.notify_all();
    };

    // Port 0 lets the system pick a free port, which is read before the listener is moved into the
    // server.
    auto listener = httpd::Listener::open("127.0.0.1:0");
    ASSERT_TRUE(listener.ok()) << listener.error().text;
    port = (*listener)->port();
    server = std::make_unique<httpd::Server>(std::move(*listener),
                                             [this](httpd::Request& r, httpd::ResponseWriter& w) {
                                               serveHostUpdate(env, r, w);
                                             });
    serving = std::thread([this] { (void)server->serve(); });
  }

  // The server is closed and its thread joined first so no handler runs against a fixture being
  // torn down. Stopping the fake then wakes any stalled or delayed answer.
  void TearDown() override {
    if (server) {
      (void)server->close();
      serving.join();
    }
    if (up) up->stop();
    // A success leaves the guard set until the stand-in exit has run.
    if (probe->exitCount() == 0 && !probe->startedPaths().empty()) probe->waitForExit(2s);
    fs::remove_all(dir);
  }

  // An empty digest means the real digest of kInstaller; the URL always points at the fake's
  // origin.
  void offerHost(std::string version, std::string path = "/installer", std::string digest = {}) {
    std::lock_guard lock(offerMu);
    offer = cache::HostUpdate{std::move(version), up->origin() + path,
                              digest.empty() ? platform::sha256Hex(kInstaller) : std::move(digest), 0};
  }

  // The endpoint is plain HTTP on the local server. On a transport failure a non-fatal failure is
  // recorded and an empty response comes back, so the caller's status checks fail too instead of
  // crashing.
  platform::HttpResponse call(std::string method = "POST", std::chrono::milliseconds timeout = 30s) {
    platform::HttpClient client(platform::ClientOptions{timeout, false, 0, {}});
    platform::HttpRequest req;
    req.method = std::move(method);
    req.url = "http://127.0.0.1:" + std::to_string(port) + "/lumora/desktop/host-update";
    auto got = client.fetch(req, 1 << 20);
    EXPECT_TRUE(got.ok()) << got.error().text;
    return got.ok() ? std::move(got).value() : platform::HttpResponse{};
  }

  void expectRefused(const platform::HttpResponse& r, int status) {
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.body, kRefused);
  }

  void expectAccepted(const platform::HttpResponse& r) {
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kAccepted);
    EXPECT_EQ(r.headers.get("Content-Type"), "application/json; charset=utf-8");
  }

  // The fixed file name the save uses under tempDir.
  std::string installerPath() const { return (dir / "tmp" / "lumora-setup.exe").string(); }

  std::unique_ptr<FakeUpstream> up;
  fs::path dir;
  std::shared_ptr<Probe> probe = std::make_shared<Probe>();
  std::mutex offerMu;
  std::optional<cache::HostUpdate> offer;
  UpdateEnv env;
  unsigned short port = 0;
  std::unique_ptr<httpd::Server> server;
  std::thread serving;
};

// Each non-POST gets 405 with an empty body. The fake's zero request count shows the method is
// checked before any download starts.
TEST_F(HostUpdateTest, only_post_is_accepted_and_other_methods_start_nothing) {
  offerHost("1.4.1");
  up->on("/installer", Answer::reply(200, kInstaller));
  for (const char* method : {"GET", "PUT", "DELETE"}) {
    auto r = call(method);
    EXPECT_EQ(r.status, 405) << method;
    EXPECT_EQ(r.body, "") << method;
  }
  EXPECT_EQ(up->requestCount(), 0u);
  EXPECT_TRUE(probe->startedPaths().empty());
}

// The first call has no offer at all. Then "1.4", "1.4.0", "1.3.9" and "" are each not newer than
// 1.4.0 by olderThan, so every call is 409.
TEST_F(HostUpdateTest, no_offered_host_or_one_not_newer_is_refused_with_409_and_nothing_fetched) {
  up->on("/installer", Answer::reply(200, kInstaller));
  expectRefused(call(), 409);
  for (const char* version : {"1.4", "1.4.0", "1.3.9", ""}) {
    offerHost(version);
    expectRefused(call(), 409);
  }
  EXPECT_EQ(up->requestCount(), 0u);
  EXPECT_TRUE(probe->startedPaths().empty());
}

// Digests of 63 characters, 65 characters, and 64 characters ending in the non-hex 'g' are each
// rejected, and so is a correct digest with an empty URL. Zero upstream requests shows the offer
// is checked before anything is fetched.
TEST_F(HostUpdateTest, malformed_offer_fails_with_502_before_any_request) {
  up->on("/installer", Answer::reply(200, kInstaller));
  std::string good = platform::sha256Hex(kInstaller);
  for (std::string digest : {good.substr(0, 63), good + "0", good.substr(0, 63) + "g"}) {
    offerHost("1.4.1", "/installer", digest);
    expectRefused(call(), 502);
  }
  {
    std::lock_guard lock(offerMu);
    offer->sha256 = good;
    offer->url.clear();
  }
  expectRefused(call(), 502);
  EXPECT_EQ(up->requestCount(), 0u);
  EXPECT_TRUE(probe->startedPaths().empty());
}

// A success means: exactly one GET carrying only Host and User-Agent, the file saved under
// installerPath, the installer started with that path, and exit code 0 coming 300 to 1500 ms after
// the answer, so the exit is deferred until after the page has its reply.
TEST_F(HostUpdateTest, newer_version_downloads_saves_starts_answers_and_exits_after_the_answer) {
  up->on("/installer", Answer::reply(200, kInstaller, "application/octet-stream"));
  offerHost("1.4.1");
  auto r = call();
  auto answeredAt = Clock::now();
  expectAccepted(r);

  ASSERT_EQ(up->requestsTo("/installer").size(), 1u);
  auto sent = up->requestsTo("/installer")[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.headers.get("User-Agent"), texts::kUserAgent);
  for (const auto& [name, value] : sent.headers.items())
    EXPECT_TRUE(iequals(name, "Host") || iequals(name, "User-Agent")) << name << ": " << value;

  auto saved = platform::readFile(installerPath());
  ASSERT_TRUE(saved.ok()) << saved.error().text;
  EXPECT_EQ(*saved, kInstaller);
  EXPECT_EQ(probe->startedPaths(), std::vector<std::string>{installerPath()});

  ASSERT_TRUE(probe->waitForExit(3s));
  std::lock_guard lock(probe->mu);
  EXPECT_EQ(probe->exits, 1);
  EXPECT_EQ(probe->exitCode, 0);
  auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(probe->exitAt - answeredAt);
  EXPECT_GE(delay.count(), 300);
  EXPECT_LE(delay.count(), 1500);
}

// An upper-case hex digest must still match; "1.5" counts as newer than 1.4.0.
TEST_F(HostUpdateTest, digest_announced_in_upper_case_matches) {
  up->on("/installer", Answer::reply(200, kInstaller));
  std::string upper = platform::sha256Hex(kInstaller);
  for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  offerHost("1.5", "/installer", upper);
  expectAccepted(call());
  EXPECT_TRUE(probe->waitForExit(3s));
}

// A 404, wrong bytes, a 503 even with the right bytes, and a body cut after 5 bytes each end in
// 502 with no file saved and nothing started. The final good answer then succeeds, showing that
// failed attempts do not block a later one.
TEST_F(HostUpdateTest, failed_download_answers_502_starts_nothing_and_a_later_try_can_succeed) {
  offerHost("2");
  up->on("/installer", Answer::reply(404, "gone"));
  expectRefused(call(), 502);
  up->on("/installer", Answer::reply(200, "not the announced file"));
  expectRefused(call(), 502);
  up->on("/installer", Answer::reply(503, kInstaller));
  expectRefused(call(), 502);
  up->on("/installer", Answer::hangUp(200, kInstaller, 5));
  expectRefused(call(), 502);
  EXPECT_FALSE(fs::exists(installerPath()));
  EXPECT_TRUE(probe->startedPaths().empty());
  // 600 ms is past the 300 ms lower bound of a deferred exit, so a wrongly scheduled exit would
  // have happened by now.
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(probe->exitCount(), 0);

  up->on("/installer", Answer::reply(200, kInstaller));
  expectAccepted(call());
  EXPECT_TRUE(probe->waitForExit(3s));
}

// A start seam that reports an error must yield 502, and no exit may follow.
TEST_F(HostUpdateTest, installer_that_cannot_start_answers_502_and_the_host_keeps_running) {
  up->on("/installer", Answer::reply(200, kInstaller));
  offerHost("1.4.1");
  env.startInstaller = [](const std::string&) -> Status { return Error{"exec: no such file"}; };
  expectRefused(call(), 502);
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(probe->exitCount(), 0);
}

// The 302 answers carry relative Locations.
TEST_F(HostUpdateTest, redirects_are_followed_up_to_ten) {
  // /hop/N redirects to /hop/N-1; /hop/0 is the installer.
  up->on("/hop/0", Answer::reply(200, kInstaller));
  // "/hop/11" needs 11 redirects to reach "/hop/0" and must be refused before "/hop/0" is ever
  // requested; "/hop/10" needs exactly 10 and succeeds.
  for (int n = 1; n <= 11; ++n)
    up->on("/hop/" + std::to_string(n), Answer::reply(302).header("Location", "/hop/" + std::to_string(n - 1)));

  offerHost("1.4.1", "/hop/11");
  expectRefused(call(), 502);
  EXPECT_TRUE(up->requestsTo("/hop/0").empty());
  EXPECT_TRUE(probe->startedPaths().empty());

  offerHost("1.4.1", "/hop/10");
  expectAccepted(call());
  EXPECT_EQ(up->requestsTo("/hop/0").size(), 1u);
  EXPECT_TRUE(probe->waitForExit(3s));
}

// One byte over kInstallerCap, with the digest of the first kInstallerCap bytes, must be refused
// with nothing saved. Exactly kInstallerCap bytes are accepted and saved at that size.
TEST_F(HostUpdateTest, body_longer_than_80_mib_fails_even_when_its_first_80_mib_match) {
  std::string big(kInstallerCap + 1, 'x');
  up->on("/big", Answer::reply(200, big));
  offerHost("1.4.1", "/big", platform::sha256Hex(std::string_view(big).substr(0, kInstallerCap)));
  expectRefused(call(), 502);
  EXPECT_FALSE(fs::exists(installerPath()));

  big.pop_back();
  up->on("/big", Answer::reply(200, big));
  expectAccepted(call());
  EXPECT_EQ(fs::file_size(installerPath()), kInstallerCap);
  EXPECT_TRUE(probe->waitForExit(3s));
}

// The upstream answer is held back 1500 ms. Waiting for its request proves the first download is
// under way when the second POST arrives, so that POST gets 409 and only one fetch and one start
// happen.
TEST_F(HostUpdateTest, second_request_during_a_download_is_refused_with_409) {
  up->on("/installer", Answer::reply(200, kInstaller).after(1500ms));
  offerHost("1.4.1");
  auto first = std::async(std::launch::async, [this] { return call(); });
  ASSERT_TRUE(up->waitForRequests(1));
  expectRefused(call(), 409);
  expectAccepted(first.get());
  EXPECT_EQ(up->requestCount(), 1u);
  EXPECT_EQ(probe->startedPaths().size(), 1u);
  EXPECT_TRUE(probe->waitForExit(3s));
}

// The upstream stalls, and the impatient client gives up after 500 ms. The server must then drop
// the download; polling up to 50 times at 100 ms tolerates the 409s it may answer until that
// happens.
TEST_F(HostUpdateTest, download_stops_when_the_page_goes_away) {
  up->on("/installer", Answer::stall());
  offerHost("1.4.1");
  auto begun = Clock::now();
  platform::HttpClient impatient(platform::ClientOptions{500ms, false, 0, {}});
  platform::HttpRequest req;
  req.method = "POST";
  req.url = "http://127.0.0.1:" + std::to_string(port) + "/lumora/desktop/host-update";
  EXPECT_FALSE(impatient.fetch(req, 1 << 20).ok());

  // Once the abandoned download has let go, the next request is served.
  up->on("/installer", Answer::reply(200, kInstaller));
  platform::HttpResponse r;
  for (int i = 0; i < 50; ++i) {
    r = call();
    if (r.status != 409) break;
    std::this_thread::sleep_for(100ms);
  }
  expectAccepted(r);
  EXPECT_LT(Clock::now() - begun, 10s);
  EXPECT_TRUE(probe->waitForExit(3s));
}

// Calls downloadHostUpdate directly and compares its error texts exactly. The first three cases
// (no offer, empty URL, 63-character digest) share one text; a version that is not newer, a 404
// source and bytes that fail the digest each have their own. No file may be left behind.
TEST_F(HostUpdateTest, download_errors_carry_their_fixed_texts) {
  up->on("/missing", Answer::reply(404));
  up->on("/other", Answer::reply(200, "other bytes"));
  std::string good = platform::sha256Hex(kInstaller);
  struct Case {
    std::optional<cache::HostUpdate> host;
    std::string want;
  };
  std::vector<Case> cases = {
      {std::nullopt, "没有可用的安装包信息"},
      {cache::HostUpdate{"1.4.1", "", good, 0}, "没有可用的安装包信息"},
      {cache::HostUpdate{"1.4.1", up->origin() + "/installer", good.substr(1), 0}, "没有可用的安装包信息"},
      {cache::HostUpdate{"1.4.0", up->origin() + "/installer", good, 0}, "已经是当前版本"},
      {cache::HostUpdate{"1.4.1", up->origin() + "/missing", good, 0}, "安装包状态 404"},
      {cache::HostUpdate{"1.4.1", up->origin() + "/other", good, 0}, "安装包校验不一致，已取消更新"},
  };
  for (const auto& c : cases) {
    auto got = downloadHostUpdate(env, {}, c.host);
    ASSERT_FALSE(got.ok()) << c.want;
    EXPECT_EQ(got.error().text, c.want);
  }
  EXPECT_FALSE(fs::exists(installerPath()));
}

// The real start: a detached shell that waits about two seconds, then runs the
// saved installer with /S. The folder's name is built to break a command line
// that splices the path in.
TEST_F(HostUpdateTest, saved_installer_is_run_by_a_detached_shell_with_s_about_two_seconds_later) {
  // The space, semicolon, $( ) and both quote kinds would make a shell that splices the path in
  // run touch, creating "spliced" or "spliced2" in the working or odd directory.
  fs::path odd = dir / "a b;touch spliced $(touch spliced2)\"'";
  env.tempDir = odd.string();
  env.startInstaller = launchInstaller;
  // Records its arguments beside itself.
  std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n";
  up->on("/installer", Answer::reply(200, script));
  // The announced digest is the script's own, so verification passes and the script is what gets
  // saved and run.
  offerHost("1.4.1", "/installer", platform::sha256Hex(script));

  auto begun = Clock::now();
  expectAccepted(call());
  // The answer must come well before the roughly two-second wait ends, since nothing waits for the
  // installer.
  EXPECT_LT(Clock::now() - begun, 1500ms);  // nothing waits for the installer
  std::string path = (odd / "lumora-setup.exe").string();
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The saved file must be executable by its owner for the shell to run it.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_TRUE(probe->waitForExit(3s));

  std::string argsFile = path + ".args";
  while (!fs::exists(argsFile) && Clock::now() - begun < 8s) std::this_thread::sleep_for(50ms);
  auto ranAfter = Clock::now() - begun;
  ASSERT_TRUE(fs::exists(argsFile));
  EXPECT_GE(ranAfter, 1800ms);
  EXPECT_EQ(platform::readFile(argsFile).value(), "/S\n");
  EXPECT_FALSE(fs::exists("spliced") || fs::exists("spliced2") || fs::exists(odd / "spliced") ||
               fs::exists(odd / "spliced2"));
}

}  // namespace
}  // namespace corvane::update
