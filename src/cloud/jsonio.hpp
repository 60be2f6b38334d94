#pragma once
// JSON answers and request bodies, shared by the handlers.
#include <boost/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "httpd/http.hpp"

namespace corvane::cloud {

namespace json = boost::json;

inline void sendJson(httpd::ResponseWriter& w, int status, const json::value& v) {
  w.header().set("Content-Type", "application/json; charset=utf-8");
  w.header().set("Cache-Control", "no-store");
  w.header().set("X-Content-Type-Options", "nosniff");
  w.send(status, json::serialize(v));
}

inline void sendError(httpd::ResponseWriter& w, int status, std::string_view text) {
  sendJson(w, status, json::object{{"error", json::string_view(text.data(), text.size())}});
}

// The body as a JSON object, or none.
inline std::optional<json::object> bodyObject(const httpd::Request& req) {
  boost::system::error_code ec;
  json::value v = json::parse(json::string_view(req.body.data(), req.body.size()), ec);
  if (ec || !v.is_object()) return std::nullopt;
  return std::move(v.get_object());
}

inline std::string stringField(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

// An integer, or a string of digits (ids travel as both).
inline std::optional<int64_t> intField(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  if (!v) return std::nullopt;
  if (v->is_int64()) return v->get_int64();
  if (v->is_uint64() && v->get_uint64() <= uint64_t(INT64_MAX)) return int64_t(v->get_uint64());
  if (v->is_string()) {
    std::string_view s = v->get_string();
    if (s.empty() || s.size() > 18) return std::nullopt;
    int64_t n = 0;
    for (char ch : s) {
      if (ch < '0' || ch > '9') return std::nullopt;
      n = n * 10 + (ch - '0');
    }
    return n;
  }
  return std::nullopt;
}

// Number of characters (code points) of UTF-8 text.
inline size_t utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The first max characters of UTF-8 text.
inline std::string utf8Prefix(std::string_view s, size_t max) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == max) return std::string(s.substr(0, i));
      ++n;
    }
  }
  return std::string(s);
}

}  // namespace corvane::cloud
