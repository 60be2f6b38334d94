#pragma once
// The built-in classroom pages: the route table, loading and rewriting the
// embedded copies at start-up, and answering a request for a classroom page
// from the cache, the built-in copy, a login redirect or a missing page.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cache/catalog.hpp"
#include "httpd/http.hpp"

namespace corvane::pages {

struct PageRoute {
  std::string_view route;
  std::string_view file;
};

// Every page answers with and without its trailing slash.
inline constexpr std::array<PageRoute, 36> pageRoutes{{
    {"/lumora", "static/pages/lumora.html"},
    {"/lumora/", "static/pages/lumora.html"},
    {"/lumora/danci", "static/pages/lumora-danci.html"},
    {"/lumora/danci/", "static/pages/lumora-danci.html"},
    {"/lumora/danci/qianxian", "static/pages/lumora-danci-qianxian.html"},
    {"/lumora/danci/qianxian/", "static/pages/lumora-danci-qianxian.html"},
    {"/lumora/danci/shouta", "static/pages/lumora-danci-shouta.html"},
    {"/lumora/danci/shouta/", "static/pages/lumora-danci-shouta.html"},
    {"/lumora/danci/pinxie", "static/pages/lumora-danci-pinxie.html"},
    {"/lumora/danci/pinxie/", "static/pages/lumora-danci-pinxie.html"},
    {"/lumora/danci/huayuan", "static/pages/lumora-danci-huayuan.html"},
    {"/lumora/danci/huayuan/", "static/pages/lumora-danci-huayuan.html"},
    {"/lumora/danci/hangman", "static/pages/lumora-danci-hangman.html"},
    {"/lumora/danci/hangman/", "static/pages/lumora-danci-hangman.html"},
    {"/lumora/danci/buquan", "static/pages/lumora-danci-buquan.html"},
    {"/lumora/danci/buquan/", "static/pages/lumora-danci-buquan.html"},
    {"/lumora/danci/spelling-bee", "static/pages/lumora-danci-spelling-bee.html"},
    {"/lumora/danci/spelling-bee/", "static/pages/lumora-danci-spelling-bee.html"},
    {"/lumora/bangdan", "static/pages/lumora-bangdan.html"},
    {"/lumora/bangdan/", "static/pages/lumora-bangdan.html"},
    {"/lumora/puding", "static/pages/lumora-puding.html"},
    {"/lumora/puding/", "static/pages/lumora-puding.html"},
    {"/lumora/shiji", "static/pages/lumora-shiji.html"},
    {"/lumora/shiji/", "static/pages/lumora-shiji.html"},
    {"/lumora/chuqin", "static/pages/lumora-chuqin.html"},
    {"/lumora/chuqin/", "static/pages/lumora-chuqin.html"},
    {"/lumora/chuqin/app", "static/pages/chuqin-app.html"},
    {"/lumora/chuqin/app/", "static/pages/chuqin-app.html"},
    {"/lumora/yingyuan", "static/pages/lumora-yingyuan.html"},
    {"/lumora/yingyuan/", "static/pages/lumora-yingyuan.html"},
    {"/lumora/shuxie", "static/pages/lumora-shuxie.html"},
    {"/lumora/shuxie/", "static/pages/lumora-shuxie.html"},
    {"/lumora/shengdan", "static/pages/lumora-shengdan.html"},
    {"/lumora/shengdan/", "static/pages/lumora-shengdan.html"},
    {"/lumora/shengdan/duanwen", "static/pages/lumora-shengdan-duanwen.html"},
    {"/lumora/shengdan/duanwen/", "static/pages/lumora-shengdan-duanwen.html"},
}};

// Route to the rewritten page; both routes of a page share one copy.
// Written once at start-up, read without a lock afterwards.
using PageMap = std::map<std::string, std::shared_ptr<const std::string>, std::less<>>;

// Reads and rewrites every page of pageRoutes; a page missing from the
// embedded set is logged ("缺少内置页面 %s: %v", once per route) and left out.
PageMap loadBuiltinPages(const std::vector<std::string>& origins);

struct PageContext {
  const cache::Catalog* catalog = nullptr;  // may be null: no manifest
  const PageMap* pages = nullptr;
  // True while a login is held and has not expired; unset counts as none.
  std::function<bool()> loginValid;
  // Passed to rewriteDocument for pages taken from the cache.
  std::vector<std::string> origins;
};

// Answers req.path when it is a classroom page (the page, the login redirect
// or a missing page) and returns true; false lets the router go on.
bool serveCatalogPage(const PageContext& ctx, httpd::Request& req, httpd::ResponseWriter& w);
// A non-public page without a valid login redirects to the home page's login
// with "next" set to the path (slash added).
void writePage(const PageContext& ctx, const httpd::Request& req, httpd::ResponseWriter& w, std::string_view path,
               bool isPublic, std::string_view bytes);
// 404 page with the text inserted verbatim (the callers pass fixed texts).
void writeMissing(httpd::ResponseWriter& w, std::string_view text);

}  // namespace corvane::pages
