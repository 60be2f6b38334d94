/*
 * Keeps the upstream session cookie in memory and in a small JSON file, and reads the cookie's
 * expiry from the digits before the first dot of its value. Expired values are dropped on load and
 * on every read. mu_ guards the in-memory value; fileMu_ is taken first by save and clear so file
 * changes follow memory changes in the same order. absorbSetCookies applies upstream Set-Cookie
 * headers through save or clear; the free helpers parse, rewrite and merge cookie headers.
 */
#include "upstream/session.hpp"

#include <boost/json.hpp>

#include "base/strings.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"

namespace corvane::upstream {

namespace json = boost::json;

// "1234.xyz" gives 1234; a value with no dot or a leading dot gives no expiry.
std::optional<int64_t> expiryFromValue(std::string_view value) {
  auto dot = value.find('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return parseInt64(value.substr(0, dot));
}

// Strictly later only: value "5000.x" checked at 5000 ms is already expired.
bool cookieStillValid(std::string_view value, Clock::time_point at) {
  auto exp = expiryFromValue(value);
  if (!exp) return false;
  auto atMs = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  return *exp > atMs;
}

// Every read or parse failure still returns a store bound to path, so a later save writes there.
// Only "value" is read; the expiry is derived from it again.
std::unique_ptr<SessionStore> SessionStore::load(const std::string& path) {
  std::unique_ptr<SessionStore> s(new SessionStore(path));
  auto bytes = platform::readFile(path);
  if (!bytes) return s;
  boost::system::error_code ec;
  auto doc = json::parse(*bytes, ec);
  if (ec || !doc.is_object()) return s;
  const auto* v = doc.as_object().if_contains("value");
  if (!v || !v->is_string()) return s;
  std::string value(v->as_string());
  if (!value.empty() && cookieStillValid(value, Clock::now())) s->value_ = std::move(value);
  return s;
}

// An expired value is cleared from memory only; the file stays until save or clear.
bool SessionStore::valid(Clock::time_point now) {
  std::lock_guard lock(mu_);
  if (value_.empty()) return false;
  if (!cookieStillValid(value_, now)) {
    value_.clear();
    return false;
  }
  return true;
}

// Same expiry rule as valid, then a copy of the value goes into the Cookie header.
std::string SessionStore::headerValue() {
  std::lock_guard lock(mu_);
  if (value_.empty()) return {};
  if (!cookieStillValid(value_, Clock::now())) {
    value_.clear();
    return {};
  }
  return value_;
}

// A value without a readable expiry counts as a logout and removes the file.
void SessionStore::save(std::string_view value) {
  auto exp = expiryFromValue(value);
  if (value.empty() || !exp) {
    clear();
    return;
  }
  // The file lock is taken before the memory update and held through the
  // file work, so files change in the same order as memory.
  std::lock_guard fileLock(fileMu_);
  {
    std::lock_guard lock(mu_);
    value_ = std::string(value);
  }
  // expiresUnixMs is written beside the value, though load reads only the value.
  json::object o;
  o["value"] = value;
  o["expiresUnixMs"] = *exp;
  (void)platform::writeAtomic(path_, json::serialize(o));
}

// Same lock order as save, fileMu_ before mu_.
void SessionStore::clear() {
  std::lock_guard fileLock(fileMu_);
  {
    std::lock_guard lock(mu_);
    value_.clear();
  }
  (void)platform::removeFile(path_);
}

// The last matching Set-Cookie wins. Cookies scoped to a path other than "/" are ignored; an empty
// value or Max-Age=0 logs out. With no matching line the store is left unchanged.
void SessionStore::absorbSetCookies(const Headers& responseHeaders) {
  std::optional<std::string> verdict;  // empty string: log out
  for (auto line : responseHeaders.all("Set-Cookie")) {
    auto c = parseSetCookie(line);
    if (!c.ok || c.name != kSessionCookie) continue;
    if (c.path != "/" && !c.path.empty()) continue;
    if (c.value.empty() || (c.maxAge && *c.maxAge == 0)) verdict = std::string();
    else verdict = c.value;
  }
  if (!verdict) return;
  if (verdict->empty()) clear();
  else save(*verdict);
}

// Attribute names match case-insensitively; their values keep their case. "s=ab; Path=/;
// Max-Age=0" gives name s, value ab, path "/", maxAge 0; an unreadable Max-Age leaves maxAge
// unset.
SetCookie parseSetCookie(std::string_view line) {
  SetCookie out;
  auto items = split(line, ';');
  auto first = trimSpace(items[0]);
  auto eq = first.find('=');
  if (eq == std::string_view::npos || eq == 0) return out;
  out.name = std::string(first.substr(0, eq));
  out.value = std::string(first.substr(eq + 1));
  out.ok = true;
  for (size_t i = 1; i < items.size(); ++i) {
    auto item = trimSpace(items[i]);
    auto lower = asciiLower(item);
    if (lower.starts_with("path=")) {
      out.path = std::string(item.substr(5));
    } else if (lower.starts_with("max-age=")) {
      if (auto n = parseInt64(trimSpace(item.substr(8)))) out.maxAge = *n;
    }
  }
  return out;
}

// Drops Secure and Domain so the browser keeps the cookie on the local plain-HTTP origin: "s=1;
// Domain=.x; Secure; Path=/" becomes "s=1; Path=/".
std::string rewriteSetCookie(std::string_view line) {
  auto items = split(line, ';');
  std::string out(trimSpace(items[0]));
  for (size_t i = 1; i < items.size(); ++i) {
    auto item = trimSpace(items[i]);
    auto lower = asciiLower(item);
    if (lower == "secure" || lower.starts_with("domain=")) continue;
    out += "; ";
    out += item;
  }
  return out;
}

// Removes every pair with the name, case-insensitively, and appends the new pair last: "a=1;
// S=old; b=2" with S=new gives "a=1; b=2; S=new". An empty value returns the header unchanged.
std::string upsertCookie(std::string_view header, std::string_view name, std::string_view value) {
  if (value.empty()) return std::string(header);
  std::string out;
  for (auto item : split(header, ';')) {
    item = trimSpace(item);
    if (item.empty()) continue;
    auto eq = item.find('=');
    auto itemName = eq == std::string_view::npos ? item : trimSpace(item.substr(0, eq));
    if (iequals(itemName, name)) continue;
    if (!out.empty()) out += "; ";
    out += item;
  }
  if (!out.empty()) out += "; ";
  out += name;
  out += '=';
  out += value;
  return out;
}

}  // namespace corvane::upstream
