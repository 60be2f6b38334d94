#pragma once
// The stand-in's real server on 127.0.0.1:0 over HTTPS, with a throw-away
// data folder, a small content folder and a clock the test moves.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cloud/cloud.hpp"
#include "httpd/server.hpp"
#include "platform/http_client.hpp"

namespace corvane::cloudtest {

using namespace corvane::cloud;

inline constexpr const char* kTeacherPassword = "2468";
inline constexpr const char* kAttendancePassword = "secret-42";

// A fresh folder under the system's temporary folder, removed at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
};

// Writes a small content folder: the game page at "/", "/index.html" and
// "/?v=3d", a public home page, a hub page that needs the login, and two
// images.
void writeContentFixture(const std::filesystem::path& dir);

class TestCloud {
 public:
  explicit TestCloud(std::optional<Installer> installer = std::nullopt);
  ~TestCloud();

  platform::HttpResponse request(const std::string& method, const std::string& target, Headers headers = {},
                                 std::string body = {});
  platform::HttpResponse get(const std::string& target, Headers headers = {}) {
    return request("GET", target, std::move(headers));
  }
  platform::HttpResponse postJson(const std::string& target, const std::string& json, Headers headers = {});

  // Logs in through the form and gives the Cookie header value to send.
  std::string loginCookie();
  // Sets up the attendance password (first call) and gives a bearer header.
  Headers attendanceAuth();

  std::string origin;
  TempDir dir;
  std::unique_ptr<Store> store;
  std::unique_ptr<Cloud> cloud;
  std::atomic<int64_t> now;

 private:
  std::unique_ptr<httpd::Server> server_;
  std::thread serving_;
  std::unique_ptr<platform::HttpClient> client_;
  bool attendanceSetUp_ = false;
};

// The "lumora_session=..." item of a Set-Cookie line, or empty.
std::string cookieItem(const platform::HttpResponse& r);

}  // namespace corvane::cloudtest
