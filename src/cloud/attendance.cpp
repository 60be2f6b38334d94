// The attendance service under "/lumora/chuqin/api/": its own teacher login
// with bearer tokens, the whole attendance store with revisions, and the
// pre-class word banks.
#include "base/strings.hpp"
#include "cloud/cloud.hpp"
#include "cloud/jsonio.hpp"
#include "cloud/password.hpp"
#include "cloud/texts.hpp"

namespace corvane::cloud {

namespace {

// Measured in UTF-8 characters of the re-serialized data, not in bytes.
constexpr size_t kMaxStoreChars = 6'000'000;
constexpr size_t kMinPasswordChars = 6;
constexpr size_t kMaxPreclassName = 40;
constexpr size_t kMaxPreclassPairs = 80;
constexpr size_t kMaxPreclassSide = 80;

// Needs the seven-character scheme prefix, matched case-insensitively, plus something after it;
// "Bearer " alone or "Basic x" yields an empty token.
std::string bearerToken(const httpd::Request& req) {
  std::string_view h = trimSpace(req.headers.get("Authorization"));
  if (h.size() > 7 && iequals(h.substr(0, 7), "Bearer ")) return std::string(trimSpace(h.substr(7)));
  return {};
}

bool tokenValid(Cloud& c, const httpd::Request& req) {
  auto token = bearerToken(req);
  if (token.empty()) return false;
  auto expiry = c.store.sessionExpiry(SessionKind::attendance, token, c.nowMs());
  // Both the store result and the session it returns must be present; either one missing counts as
  // not logged in.
  return expiry && *expiry;
}

bool passwordSetUp(Cloud& c) {
  auto stored = c.store.setting(kAttendancePasswordKey);
  // A store error reads as no password, so admit then answers 403 with mustSetup.
  return stored && *stored;
}

// Reads are open to the attendance token and to the teacher's site login
// (the workbench aligns this data with the site cookie); changes need the
// attendance token.
bool admit(Cloud& c, const httpd::Request& req, bool change, httpd::ResponseWriter& w) {
  if (tokenValid(c, req)) return true;
  // Only reads may fall back to the site cookie; a POST without a valid bearer token is refused
  // here.
  if (!change && c.siteLogin(req)) return true;
  // Example: before any setup, a GET with no token and no site login gets 403 with mustSetup true;
  // after setup it gets 401.
  if (!passwordSetUp(c)) {
    sendJson(w, 403, json::object{{"mustSetup", true}, {"error", texts::kMustSetup}});
  } else {
    sendError(w, 401, texts::kLoginFirst);
  }
  return false;
}

void sendToken(Cloud& c, httpd::ResponseWriter& w) {
  // With the default 30-day option, exp is now plus 2,592,000,000 ms; the client receives both the
  // token and this expiry.
  int64_t exp = c.nowMs() + c.options.attendanceSessionMs;
  auto token = c.store.startSession(SessionKind::attendance, exp);
  if (!token) return sendError(w, 500, texts::kServiceError);
  sendJson(w, 200, json::object{{"token", *token}, {"exp", exp}});
}

void auth(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.method != "POST") return w.send(405, "");
  auto body = bodyObject(req);
  if (!body) return sendError(w, 400, texts::kBadJson);
  std::string op = stringField(*body, "op");
  std::string password = stringField(*body, "password");

  if (op == "status") return sendJson(w, 200, json::object{{"mustSetup", !passwordSetUp(c)}});
  if (op == "logout") {
    // Logout answers ok even with no token, and whatever ending the session returns.
    if (auto token = bearerToken(req); !token.empty()) (void)c.store.endSession(SessionKind::attendance, token);
    return sendJson(w, 200, json::object{{"ok", true}});
  }
  if (op == "setup") {
    // The length rule counts trimmed characters, but the password hashed is the one sent, spaces
    // included.
    if (utf8Length(trimSpace(password)) < kMinPasswordChars) return sendError(w, 400, texts::kPasswordTooShort);
    auto hash = hashPassword(password);
    if (!hash) return sendError(w, 500, texts::kServiceError);
    // Only the first setup wins; later ones must log in.
    auto stored = c.store.setSettingIfAbsent(kAttendancePasswordKey, *hash);
    if (!stored) return sendError(w, 500, texts::kServiceError);
    // false means a hash was already stored: a second setup gets 409 and the first password stays
    // in place.
    if (!*stored) return sendError(w, 409, texts::kAlreadySetUp);
    return sendToken(c, w);
  }
  if (op == "login") {
    auto stored = c.store.setting(kAttendancePasswordKey);
    if (!stored) return sendError(w, 500, texts::kServiceError);
    if (!*stored) return sendJson(w, 403, json::object{{"mustSetup", true}, {"error", texts::kMustSetup}});
    // An empty password is refused before verifyPassword is called.
    if (password.empty() || !verifyPassword(password, **stored)) return sendError(w, 401, texts::kWrongPassword);
    return sendToken(c, w);
  }
  // Any other op, including a missing one, ends here.
  sendError(w, 400, texts::kNotOffered);
}

// The stored text came from serialize(), so it is spliced in as it is.
void sendDoc(httpd::ResponseWriter& w, int status, const AttendanceDoc& doc, std::string_view error = {}) {
  std::string body = "{";
  // The error text goes through serialize so it is escaped, while dataJson is inserted raw; the
  // body reads like {"error":"...","data":{...},"revision":4}.
  if (!error.empty()) body += "\"error\":" + json::serialize(json::string(error)) + ",";
  body += "\"data\":" + doc.dataJson + ",\"revision\":" + std::to_string(doc.revision) + "}";
  w.header().set("Content-Type", "application/json; charset=utf-8");
  w.header().set("Cache-Control", "no-store");
  w.header().set("X-Content-Type-Options", "nosniff");
  w.send(status, body);
}

void data(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  bool change = req.method == "POST";
  // HEAD takes the same path as GET.
  if (!change && req.method != "GET" && req.method != "HEAD") return w.send(405, "");
  if (!admit(c, req, change, w)) return;
  if (!change) {
    auto doc = c.store.attendance(defaultAttendanceData());
    if (!doc) return sendError(w, 500, texts::kServiceError);
    return sendDoc(w, 200, *doc);
  }
  auto body = bodyObject(req);
  if (!body) return sendError(w, 400, texts::kBadJson);
  const json::value* d = body->if_contains("data");
  auto revision = intField(*body, "revision");
  // "data" must be an object and "revision" must be present; an array as data or a missing
  // revision gives 400.
  if (!d || !d->is_object() || !revision) return sendError(w, 400, texts::kDataMissing);
  // The stored text is this re-serialized form rather than the request bytes, which is what lets
  // sendDoc splice it back as JSON.
  std::string text = json::serialize(*d);
  if (utf8Length(text) > kMaxStoreChars) return sendError(w, 413, texts::kDataTooLarge);
  auto written = c.store.writeAttendance(*revision, text, defaultAttendanceData());
  if (!written) return sendError(w, 500, texts::kServiceError);
  // On a conflict the 409 answer carries the document the store returned, with its revision.
  if (written->conflict) return sendDoc(w, 409, written->doc, texts::kDataConflict);
  sendDoc(w, 200, written->doc);
}

json::object preclassJson(const PreclassState& st) {
  json::array banks;
  for (const auto& b : st.banks) {
    boost::system::error_code ec;
    json::value words = json::parse(b.wordsJson, ec);
    // Stored words that fail to parse are sent as an empty list rather than failing the whole
    // answer.
    if (ec) words = json::array{};
    // Ids go out as strings, both here and in selectedId.
    banks.push_back(json::object{{"id", std::to_string(b.id)}, {"name", b.name}, {"words", words}});
  }
  json::value selected = nullptr;
  if (st.selected) selected = json::string(std::to_string(*st.selected));
  return json::object{{"banks", std::move(banks)}, {"selectedId", selected}};
}

// Pairs as arrays or as objects with en/zh; each side trimmed and cut to 80
// characters, pairs without English dropped.
std::optional<json::array> preclassWords(const json::value* v, std::string& error) {
  if (!v || !v->is_array()) {
    error = texts::kPreclassWordsBad;
    return std::nullopt;
  }
  // The 80-pair limit applies before pairs are dropped, so 81 pairs with blank English are still
  // refused.
  if (v->get_array().size() > kMaxPreclassPairs) {
    error = texts::kPreclassTooMany;
    return std::nullopt;
  }
  json::array out;
  for (const auto& p : v->get_array()) {
    std::string en, zh;
    // Elements after the first two are ignored; a shorter array or one with non-string entries
    // falls through to the object test and then fails.
    if (const auto* a = p.if_array(); a && a->size() >= 2 && (*a)[0].is_string() && (*a)[1].is_string()) {
      en = std::string((*a)[0].get_string());
      zh = std::string((*a)[1].get_string());
    } else if (const auto* o = p.if_object()) {
      en = stringField(*o, "en");
      zh = stringField(*o, "zh");
    } else {
      error = texts::kPreclassWordsBad;
      return std::nullopt;
    }
    // Trimming comes before the cut. Example: [[" cat ","x"],{"zh":"y"}] becomes [["cat","x"]],
    // the second pair dropped for lacking English.
    en = utf8Prefix(trimSpace(en), kMaxPreclassSide);
    zh = utf8Prefix(trimSpace(zh), kMaxPreclassSide);
    if (en.empty()) continue;
    out.push_back(json::array{json::string(en), json::string(zh)});
  }
  return out;
}

void preclass(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  bool change = req.method == "POST";
  if (!change && req.method != "GET" && req.method != "HEAD") return w.send(405, "");
  if (!admit(c, req, change, w)) return;
  if (change) {
    auto body = bodyObject(req);
    if (!body) return sendError(w, 400, texts::kBadJson);
    std::string op = stringField(*body, "op");
    std::optional<std::pair<int64_t, std::string>> created;
    if (op == "create" || op == "update") {
      // create and update share the name and word checks, so an update must also send a complete
      // word list.
      std::string name(trimSpace(stringField(*body, "name")));
      if (name.empty()) return sendError(w, 400, texts::kPreclassNameRequired);
      if (utf8Length(name) > kMaxPreclassName) return sendError(w, 400, texts::kPreclassNameTooLong);
      std::string error;
      auto words = preclassWords(body->if_contains("words"), error);
      if (!words) return sendError(w, 400, error);
      if (op == "create") {
        auto id = c.store.createPreclass(name, json::serialize(*words));
        if (!id) return sendError(w, 500, texts::kServiceError);
        created.emplace(*id, name);
      } else {
        auto id = intField(*body, "id");
        // A missing id is treated like an unknown one and answered 404.
        auto done = id ? c.store.updatePreclass(*id, name, json::serialize(*words)) : Result<bool>(false);
        if (!done) return sendError(w, 500, texts::kServiceError);
        if (!*done) return sendError(w, 404, texts::kPreclassNotFound);
      }
    } else if (op == "delete") {
      auto id = intField(*body, "id");
      auto done = id ? c.store.deletePreclass(*id) : Result<bool>(false);
      if (!done) return sendError(w, 500, texts::kServiceError);
      if (!*done) return sendError(w, 404, texts::kPreclassNotFound);
    } else {
      return sendError(w, 400, texts::kNotOffered);
    }
    // Every successful change answers with the whole state, read back from the store.
    auto st = c.store.preclass();
    if (!st) return sendError(w, 500, texts::kServiceError);
    auto answer = preclassJson(*st);
    // Only create adds "selected", naming the new bank.
    if (created) answer["selected"] = json::object{{"id", std::to_string(created->first)}, {"name", created->second}};
    return sendJson(w, 200, answer);
  }
  auto st = c.store.preclass();
  if (!st) return sendError(w, 500, texts::kServiceError);
  sendJson(w, 200, preclassJson(*st));
}

}  // namespace

void serveAttendance(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  // Assumes req.path starts with the service prefix; a shorter path would make substr throw
  // std::out_of_range.
  std::string_view rest = std::string_view(req.path).substr(std::string_view("/lumora/chuqin/api/").size());
  if (rest == "auth") return auth(c, req, w);
  if (rest == "data") return data(c, req, w);
  if (rest == "preclass-vocab") return preclass(c, req, w);
  sendError(w, 404, texts::kNotPublished);
}

}  // namespace corvane::cloud
