#pragma once
// The application object every request handler receives.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "align/env.hpp"
#include "align/status.hpp"
#include "cache/catalog.hpp"
#include "httpd/http.hpp"
#include "pages/pages.hpp"
#include "platform/http_client.hpp"
#include "upstream/proxy.hpp"
#include "upstream/session.hpp"
#include "update/update.hpp"

namespace corvane::app {

struct Settings {
  std::string upstream;  // validated origin, no trailing slash
  std::string caFile;    // extra PEM bundle for the upstream, may be empty
};

struct App {
  std::unique_ptr<upstream::SessionStore> sess;
  std::unique_ptr<platform::HttpClient> client;  // 90 s per exchange, never follows redirects
  pages::PageMap pages;                          // built-in pages, rewritten once
  std::string upstream;
  std::string syncBase;
  std::string cacheDir;
  std::unique_ptr<cache::Catalog> catalog;
  std::vector<std::string> rewriteOrigins;  // configured origin, then the built-in default
  std::string caFile;

  // The alignment progress; its mutex also guards the data-due flag.
  align::AlignStatus alignStatus;
  // A shared alignment client; absent, so each run makes its own.
  std::unique_ptr<platform::HttpClient> alignHTTP;
  std::atomic<bool> holdUI{false};

  // The loopback port this server answers on; requests naming another Host
  // are refused.
  unsigned short listenPort = 0;

  void serveHTTP(httpd::Request& req, httpd::ResponseWriter& w);

  // Built once by newApp; handlers read them without a lock.
  upstream::ProxyContext proxyCtx;
  pages::PageContext pageCtx;
  align::AlignEnv alignEnv;
  update::UpdateEnv updateEnv;

  // Declared last so it goes first: background runs still use the fields above.
  align::Tasks tasks;
};

std::unique_ptr<App> newApp(std::unique_ptr<upstream::SessionStore> sess, const std::string& cacheDir,
                            const Settings& settings);

// The origin rule for LUMORA_UPSTREAM: scheme://host[:port], https, or http
// only for a loopback host.
Result<std::string> parseUpstreamOrigin(const std::string& text);

// Refuses requests that did not come from this server's own pages: a Host
// other than the loopback listener (DNS rebinding), or a state-changing
// request from another origin. Returns false after answering 403.
bool admitRequest(const httpd::Request& req, unsigned short port, httpd::ResponseWriter& w);

}  // namespace corvane::app
