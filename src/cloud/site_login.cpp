// The teacher's login on the classroom site: the form posts, the session
// cookie, and the "me" answer the home page asks for.
#include "base/strings.hpp"
#include "cloud/cloud.hpp"
#include "cloud/form.hpp"
#include "cloud/jsonio.hpp"
#include "cloud/password.hpp"
#include "cloud/texts.hpp"

namespace corvane::cloud {

namespace {

// With Path=/ the cookie also reaches /api/categories, whose changes depend on siteLogin.
constexpr std::string_view kCookieAttributes = "; Path=/; HttpOnly; SameSite=Lax; Secure";

void login(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.method != "POST") return w.send(405, "");
  auto password = formValue(req.body, "password").value_or("");
  auto next = formValue(req.body, "next").value_or("");
  auto stored = c.store.setting(kTeacherPasswordKey);
  // Only a store failure gives 500. A password that was never set falls through to the same
  // redirect as a wrong one.
  if (!stored) return httpd::plainError(w, 500, texts::kServiceError);
  if (!*stored || password.empty() || !verifyPassword(password, **stored))
    return httpd::redirect(w, req, "/lumora/?error=1");

  // The expiry goes both into the session row and into the cookie value, where siteLogin skips it
  // and reads only the token.
  int64_t expires = c.nowMs() + c.options.siteSessionMs;
  auto token = c.store.startSession(SessionKind::site, expires);
  if (!token) return httpd::plainError(w, 500, texts::kServiceError);
  w.header().add("Set-Cookie", std::string(kSessionCookie) + "=" + std::to_string(expires) + "." + *token +
                                   std::string(kCookieAttributes));
  // A missing or refused next sends the teacher to the site's home page.
  httpd::redirect(w, req, safeNext(next) ? next : "/lumora/");
}

void logout(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.method != "POST") return w.send(405, "");
  // Every site session named by the request's cookies is ended, and store errors are ignored so
  // the cookie is still cleared.
  for (const auto& token : siteSessionTokens(req)) (void)c.store.endSession(SessionKind::site, token);
  w.header().add("Set-Cookie", std::string(kSessionCookie) + "=; Max-Age=0" + std::string(kCookieAttributes));
  httpd::redirect(w, req, "/lumora/");
}

void me(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.method != "GET" && req.method != "HEAD") return w.send(405, "");
  auto expiry = c.siteLogin(req);
  if (!expiry) return sendError(w, 401, texts::kNotLoggedIn);
  sendJson(
      w, 200,
      json::object{
          {"loggedIn", true}, {"teacher", json::object{{"name", c.options.teacherName}}}, {"expiresUnixMs", *expiry}});
}

}  // namespace

void serveSiteLogin(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.path == "/lumora/api/login") return login(c, req, w);
  if (req.path == "/lumora/api/logout") return logout(c, req, w);
  if (req.path == "/lumora/api/me") return me(c, req, w);
  sendError(w, 404, texts::kNotPublished);
}

}  // namespace corvane::cloud
