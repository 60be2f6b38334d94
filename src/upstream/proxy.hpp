#pragma once
// The reverse proxy to the classroom site: the teacher's stored login goes
// with every request; cookies, redirects, referers and documents are made to
// work under the local origin; JSON answers and images are kept in the cache.
#include <functional>
#include <string>
#include <vector>

#include "httpd/http.hpp"
#include "platform/http_client.hpp"
#include "upstream/session.hpp"

namespace corvane::upstream {

struct ProxyContext {
  platform::HttpClient* client = nullptr;
  SessionStore* session = nullptr;
  std::string upstream;                     // scheme://host[:port]
  std::vector<std::string> rewriteOrigins;  // origins removed from documents
  std::string cacheDir;
  std::function<void()> markDataDue;        // a login took: data alignment is due
};

void proxy(const ProxyContext& ctx, httpd::Request& req, httpd::ResponseWriter& w);

std::string rewriteReferer(std::string_view upstream, std::string_view referer);
std::string rewriteLocation(std::string_view upstream, std::string_view location);
std::string canonicalHeaderKey(std::string_view name);
// The host part of an origin ("https://h:1" gives "h:1").
std::string originHost(std::string_view origin);

}  // namespace corvane::upstream
