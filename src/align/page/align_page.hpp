#pragma once
// The local progress page shown while the cache is aligned with the cloud.
#include <string_view>

#include "httpd/http.hpp"

namespace corvane::align {

// The page as carried in the binary, unchanged for every request.
std::string_view alignPageHtml();

// Any method, any query: the page with status 200, never cached.
void serveAlignPage(httpd::Request& req, httpd::ResponseWriter& w);

}  // namespace corvane::align
