/*
 * Builds a full test rig: a fake upstream, an App whose session file and cache live in a fresh
 * temporary folder, and the real HTTP server on a loopback port the system picks, served from a
 * background thread. Requests made through the client go to base(), so they pass through the
 * server and the app's serveHTTP and, where the app forwards them, reach the fake upstream. The
 * destructor closes the server before it joins the serving thread, then stops the upstream and
 * deletes the folder.
 */
#include "app/harness.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "cache/catalog.hpp"
#include "upstream/session.hpp"

namespace corvane::testsupport {

namespace fs = std::filesystem;

Workbench::Workbench() {
  static int counter = 0;
  // The process id plus a per-process counter keeps apart the folders of parallel test processes
  // and of successive workbenches in one process; remove_all clears any leftover from an earlier
  // run that had the same pid.
  dir = fs::temp_directory_path() / ("corvane-wb-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  fs::remove_all(dir);
  fs::create_directories(dir);
  up = FakeUpstream::start().value();
  app::Settings settings{up->origin(), up->caFile()};
  auto sess = upstream::SessionStore::load((dir / "session.json").string());
  app = app::newApp(std::move(sess), (dir / "cache").string(), settings);
  // Port 0 lets the system choose a free port, which is read back and stored both here and in
  // app->listenPort.
  auto listener = httpd::Listener::open("127.0.0.1:0").value();
  port = listener->port();
  app->listenPort = port;
  app::App* a = app.get();
  // The handler holds a raw App pointer, so the app must outlive the server; the destructor resets
  // server_ explicitly before the members are destroyed.
  server_ = std::make_unique<httpd::Server>(std::move(listener),
                                            [a](httpd::Request& r, httpd::ResponseWriter& w) { a->serveHTTP(r, w); });
  serving_ = std::thread([this] { (void)server_->serve(); });
}

Workbench::~Workbench() {
  (void)server_->close();
  serving_.join();
  up->stop();
  server_.reset();
  fs::remove_all(dir);
}

Result<platform::HttpResponse> Workbench::tryRequest(const std::string& method, const std::string& target,
                                                    Headers headers, std::string body) {
  platform::HttpRequest req;
  req.method = method;
  req.url = base() + target;
  req.headers = std::move(headers);
  req.body = std::move(body);
  // The client accepts response bodies of up to 64 MiB.
  return client_.fetch(req, 64 * 1024 * 1024);
}

platform::HttpResponse Workbench::request(const std::string& method, const std::string& target, Headers headers,
                                          std::string body) {
  auto r = tryRequest(method, target, std::move(headers), std::move(body));
  // A failed fetch counts as a non-fatal test failure and yields an empty response, so the calling
  // test keeps running.
  EXPECT_TRUE(r.ok()) << method << " " << target << ": " << (r.ok() ? "" : r.error().text);
  return r.ok() ? std::move(r).value() : platform::HttpResponse{};
}

std::string Workbench::cacheFile(const std::string& key) const {
  return cache::cacheFile((dir / "cache").string(), key);
}

bool Workbench::needData() { return app->alignStatus.dataDue(); }

Headers hdrs(std::initializer_list<std::pair<const char*, std::string>> kv) {
  Headers h;
  for (const auto& [k, v] : kv) h.add(k, v);
  return h;
}

std::string freshSessionValue(const std::string& token) {
  // The value is the milliseconds since the epoch one hour ahead, then a dot, then the token.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(1))
                .count();
  return std::to_string(ms) + "." + token;
}

}  // namespace corvane::testsupport
