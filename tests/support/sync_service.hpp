#pragma once
// The cloud's sync service on top of a FakeUpstream: "/lumora/desktop/manifest"
// lists pages and assets, "/lumora/desktop/stat" and "/lumora/desktop/content"
// answer for every file it holds, with real SHA-256 digests.
//
//   SyncService sync(*up);
//   sync.page("/", gameHtml);
//   sync.asset("/assets/atlas.png", png);
//   sync.file("/api/categories", json);           // served, not listed
//   up->on(SyncService::statTarget("/x"), Answer::reply(503));  // one path's fault
//
// A path it does not hold gets 404 from stat and content.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/fake_upstream.hpp"

namespace corvane::testsupport {

class SyncService {
 public:
  explicit SyncService(FakeUpstream& up);

  void page(const std::string& path, std::string body);
  void asset(const std::string& path, std::string body);
  void file(const std::string& path, std::string body);
  // No longer listed or served.
  void remove(const std::string& path);
  // The manifest's "host" member, written as given (JSON object text).
  void hostJSON(std::string json);
  // Stat answers this digest for the path instead of the real one.
  void statDigest(const std::string& path, std::string digest);
  // Every answer of the three routes waits this long first.
  void answerDelay(std::chrono::milliseconds d);

  std::string manifestJSON() const;
  std::string statJSON(const std::string& path) const;

  // (Re)scripts the three routes, e.g. after a test replaced one of them.
  void install();

  // Request targets as the client sends them, for scripting one path's answer.
  static std::string statTarget(std::string_view path);
  static std::string contentTarget(std::string_view path);

  size_t statRequests() const;
  size_t contentRequests() const;

  struct State;

 private:
  FakeUpstream& up_;
  std::shared_ptr<State> st_;
};

}  // namespace corvane::testsupport
