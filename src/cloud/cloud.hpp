#pragma once
// The classroom cloud stand-in: the classroom site (game page, published
// pages, teacher login, word banks), the attendance service and the sync
// service, answered from one handler over a Store and the published Content.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/content.hpp"
#include "cloud/store.hpp"
#include "httpd/http.hpp"

namespace corvane::cloud {

inline constexpr std::string_view kSessionCookie = "lumora_session";
inline constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// An installer offered to the workbench as its host update.
struct Installer {
  std::string version;
  std::string fileName;  // served at "/downloads/" + fileName
  std::string bytes;
  std::string sha256;
};

struct CloudOptions {
  std::string teacherName = "老师";
  int64_t siteSessionMs = 7 * kDayMs;
  int64_t attendanceSessionMs = 30 * kDayMs;  // the attendance app keeps its token this long
  std::optional<Installer> installer;
};

int64_t systemNowMs();

struct Cloud {
  Store& store;
  Content content;
  CloudOptions options;
  // "https://127.0.0.1:PORT": the installer URL in the manifest names it.
  std::string origin;
  std::function<int64_t()> nowMs = systemNowMs;

  void serveHTTP(httpd::Request& req, httpd::ResponseWriter& w);

  // The expiry of the teacher's site login carried by the request's
  // "lumora_session" cookie, when it is valid.
  std::optional<int64_t> siteLogin(const httpd::Request& req);
};

// Setting key of the teacher password's hash.
inline constexpr const char* kTeacherPasswordKey = "teacher.password";
inline constexpr const char* kAttendancePasswordKey = "attendance.password";

// The attendance store before anything was written: no classes, the three
// reward tiers.
std::string defaultAttendanceData();

// Handlers, one file each.
void serveSiteLogin(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w);
void serveWordBanks(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w);
void serveAttendance(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w);
void serveSync(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w);

// A "next" target the login may redirect to: under "/lumora/", not an API
// path, no "..", "//", backslash or control character.
bool safeNext(std::string_view next);
// The token part of every "lumora_session" cookie the request carries.
std::vector<std::string> siteSessionTokens(const httpd::Request& req);

}  // namespace corvane::cloud
