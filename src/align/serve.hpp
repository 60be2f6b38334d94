#pragma once
// Answers from the cache before the network: the three JSON interfaces, the
// upstream root page and images, and images the manifest lists. Once an
// alignment has finished, a missing root page or image gets one direct
// download first.
#include <string_view>

#include "align/env.hpp"
#include "httpd/http.hpp"

namespace corvane::align {

// "/api/categories", "/lumora/chuqin/api/data" and
// "/lumora/chuqin/api/preclass-vocab" for GET and HEAD.
bool serveCachedAPI(const AlignEnv& env, httpd::Request& req, httpd::ResponseWriter& w);

struct DirectServed {
  bool answered = false;
  bool servedHere = false;  // the path is "/" or under "/assets/"
};
DirectServed serveCachedDirect(const AlignEnv& env, httpd::Request& req, httpd::ResponseWriter& w);

// The cached copy of key when acceptBody takes it, rewritten when asked.
bool writeCached(const AlignEnv& env, httpd::Request& req, httpd::ResponseWriter& w, std::string_view key,
                 std::string_view contentType, bool rewrite);

// A cached "/assets/" image that the manifest lists, judged as an image only.
bool serveCatalogAsset(const AlignEnv& env, httpd::Request& req, httpd::ResponseWriter& w, std::string_view path);

}  // namespace corvane::align
