#pragma once
// The real workbench server on 127.0.0.1:0 in front of a fake HTTPS
// upstream, with a throw-away configuration folder.
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "httpd/server.hpp"
#include "platform/http_client.hpp"
#include "support/fake_upstream.hpp"

namespace corvane::testsupport {

class Workbench {
 public:
  Workbench();
  ~Workbench();

  platform::HttpResponse request(const std::string& method, const std::string& target, Headers headers = {},
                                 std::string body = {});
  Result<platform::HttpResponse> tryRequest(const std::string& method, const std::string& target,
                                            Headers headers = {}, std::string body = {});
  platform::HttpResponse get(const std::string& target, Headers headers = {}) {
    return request("GET", target, std::move(headers));
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
  std::string cacheFile(const std::string& key) const;
  bool needData();

  std::filesystem::path dir;
  std::unique_ptr<FakeUpstream> up;
  std::unique_ptr<app::App> app;
  unsigned short port = 0;

 private:
  std::unique_ptr<httpd::Server> server_;
  std::thread serving_;
  platform::HttpClient client_{platform::ClientOptions{std::chrono::seconds(20), false, 0, {}}};
};

// A header block written inline: hdrs({{"Accept", "text/html"}}).
Headers hdrs(std::initializer_list<std::pair<const char*, std::string>> kv);

// A login cookie value that expires an hour from now.
std::string freshSessionValue(const std::string& token = "t");

}  // namespace corvane::testsupport
