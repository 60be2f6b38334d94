/*
 * Emulates the sync service's three routes on a FakeUpstream. All data lives in one State behind a
 * single mutex, shared by SyncService and by the handlers install() registers. Setters change
 * State under that lock. Each route handler first sleeps the configured delay, then takes the path
 * from the query with pathParam and answers from State. The manifest lists pages and then assets,
 * each with path, digest and size. Stat and content answer 404 for a path that is not held.
 */
#include "support/sync_service.hpp"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/strings.hpp"
#include "platform/digest.hpp"

namespace corvane::testsupport {

// files holds each path's body and its real SHA-256. pages and assets only list paths, and a path
// added twice is listed twice. statDigests overrides only what stat reports.
struct SyncService::State {
  mutable std::mutex mu;
  struct File {
    std::string body;
    std::string digest;
  };
  std::map<std::string, File> files;
  std::vector<std::string> pages, assets;  // listing order
  std::optional<std::string> host;
  std::map<std::string, std::string> statDigests;
  std::chrono::milliseconds delay{0};

  // The delay is copied under the lock and the sleep happens outside it, so setters and other
  // handlers are not blocked while one answer waits.
  void wait() const {
    std::chrono::milliseconds d;
    {
      std::lock_guard lock(mu);
      d = delay;
    }
    if (d.count() > 0) std::this_thread::sleep_for(d);
  }

  // Returns a copy with the digest replaced by any statDigests override. content also uses find
  // but sends only the body, and the manifest reads files directly, so an override shows up in
  // stat answers alone.
  std::optional<File> find(const std::string& path) const {
    std::lock_guard lock(mu);
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    File f = it->second;
    if (auto d = statDigests.find(path); d != statDigests.end()) f.digest = d->second;
    return f;
  }

  std::string manifestJSON() const;
  std::string statJSON(const std::string& path) const;
};

namespace {

// Escapes only '"' and '\\'; for example a"b becomes "a\"b".
std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '+' becomes a space, and %XX is decoded only when both following characters are hex digits;
// anything else is copied as is. Example: "a%2Fb+c%zz" gives "a/b c%zz".
std::string formDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The first '&'-separated part that starts with "path=" wins. If none does, the empty string comes
// back and is looked up as path "".
std::string pathParam(std::string_view rawQuery) {
  for (auto part : split(rawQuery, '&'))
    if (part.starts_with("path=")) return formDecode(part.substr(5));
  return {};
}

}  // namespace

// The routes are scripted at once, so the fake serves them as soon as the object exists.
SyncService::SyncService(FakeUpstream& up) : up_(up), st_(std::make_shared<State>()) { install(); }

// Scripting a pattern again replaces its earlier script, so a second call restores all three
// routes after a test has overridden one of them.
void SyncService::install() {
  // The handlers hold the state, not this object: the fake may outlive it.
  std::shared_ptr<State> st = st_;
  up_.on("/lumora/desktop/manifest", [st](httpd::Request&, httpd::ResponseWriter& w) {
    st->wait();
    w.header().set("Content-Type", "application/json");
    w.send(200, st->manifestJSON());
  });
  up_.on("/lumora/desktop/stat", [st](httpd::Request& req, httpd::ResponseWriter& w) {
    st->wait();
    auto path = pathParam(req.rawQuery);
    if (!st->find(path)) return w.send(404, "not found");
    w.header().set("Content-Type", "application/json");
    w.send(200, st->statJSON(path));
  });
  up_.on("/lumora/desktop/content", [st](httpd::Request& req, httpd::ResponseWriter& w) {
    st->wait();
    auto f = st->find(pathParam(req.rawQuery));
    if (!f) return w.send(404, "not found");
    w.header().set("Content-Type", "application/octet-stream");
    w.send(200, f->body);
  });
}

// The file is stored before its path is listed, so manifestJSON's files.at finds every listed
// path.
void SyncService::page(const std::string& path, std::string body) {
  file(path, std::move(body));
  std::lock_guard lock(st_->mu);
  st_->pages.push_back(path);
}

void SyncService::asset(const std::string& path, std::string body) {
  file(path, std::move(body));
  std::lock_guard lock(st_->mu);
  st_->assets.push_back(path);
}

// The digest is computed before the lock is taken. Replacing a path overwrites its body and digest
// but leaves its listing and any stat override untouched.
void SyncService::file(const std::string& path, std::string body) {
  auto digest = platform::sha256Hex(body);
  std::lock_guard lock(st_->mu);
  st_->files[path] = {std::move(body), std::move(digest)};
}

// Every listing occurrence is erased. A statDigests entry is kept, so adding the path again brings
// its override back.
void SyncService::remove(const std::string& path) {
  std::lock_guard lock(st_->mu);
  st_->files.erase(path);
  std::erase(st_->pages, path);
  std::erase(st_->assets, path);
}

void SyncService::answerDelay(std::chrono::milliseconds d) {
  std::lock_guard lock(st_->mu);
  st_->delay = d;
}

void SyncService::hostJSON(std::string json) {
  std::lock_guard lock(st_->mu);
  st_->host = std::move(json);
}

void SyncService::statDigest(const std::string& path, std::string digest) {
  std::lock_guard lock(st_->mu);
  st_->statDigests[path] = std::move(digest);
}

std::string SyncService::manifestJSON() const { return st_->manifestJSON(); }
std::string SyncService::statJSON(const std::string& path) const { return st_->statJSON(path); }

// The lock is held for the whole build so the listing and files stay consistent. Example: one page
// "/" with a 5-byte body and no host gives
// {"pages":[{"path":"/","sha256":"<hex>","bytes":5}],"assets":[],"host":null}. host is spliced in
// raw.
std::string SyncService::State::manifestJSON() const {
  std::lock_guard lock(mu);
  auto list = [&](const std::vector<std::string>& paths) {
    std::string out = "[";
    for (size_t i = 0; i < paths.size(); ++i) {
      const auto& f = files.at(paths[i]);
      if (i) out += ",";
      out += "{\"path\":" + jsonString(paths[i]) + ",\"sha256\":\"" + f.digest +
             "\",\"bytes\":" + std::to_string(f.body.size()) + "}";
    }
    return out + "]";
  };
  return "{\"pages\":" + list(pages) + ",\"assets\":" + list(assets) + ",\"host\":" + host.value_or("null") + "}";
}

// This takes no lock itself; find does. It must therefore not be called while mu is held.
std::string SyncService::State::statJSON(const std::string& path) const {
  auto f = find(path);
  if (!f) return "{}";
  return "{\"path\":" + jsonString(path) + ",\"sha256\":\"" + f->digest +
         "\",\"bytes\":" + std::to_string(f->body.size()) + "}";
}

// The target matches a "?" pattern by whole target, so a script made from it catches the client's
// request only if the client escapes the path the same way queryEscape does.
std::string SyncService::statTarget(std::string_view path) { return "/lumora/desktop/stat?path=" + queryEscape(path); }
std::string SyncService::contentTarget(std::string_view path) {
  return "/lumora/desktop/content?path=" + queryEscape(path);
}

// Counts by decoded path, so every stat request is included whatever its query, even one answered
// by a per-path override script.
size_t SyncService::statRequests() const { return up_.requestsTo("/lumora/desktop/stat").size(); }
size_t SyncService::contentRequests() const { return up_.requestsTo("/lumora/desktop/content").size(); }

}  // namespace corvane::testsupport
