#pragma once
// Small path routines shared by the router, page serving, the proxy and the
// cache: content types, the embedded-image lookup and the HTML-by-path test.
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::pages {

// "/lumora/api", "/lumora/chuqin/api" and "/api", and everything below them.
bool isAPIPath(std::string_view path);
// From the last "." to the end when that dot follows the last "/"; keeps case.
std::string_view pathExt(std::string_view path);
bool looksLikeHTML(std::string_view path);
// "static/assets/<name>" for "/assets/<name>" when that file is embedded.
std::optional<std::string> localAsset(std::string_view path);
// By the path's suffix, compared in lower case.
std::string_view contentTypeFor(std::string_view path);

// "/assets/[A-Za-z0-9._-]+", compiled once.
const std::regex& assetPattern();
// Every match of assetPattern in the text, left to right and non-overlapping,
// without running the regex engine over multi-megabyte documents.
std::vector<std::string_view> findAssetPaths(std::string_view text);

}  // namespace corvane::pages
