#pragma once
// The one text transformation every page, script and style sheet passes on
// its way to the browser: upstream links become root-relative, the
// upgrade-insecure-requests tag goes, the attendance service is pointed at the
// local "/lumora/chuqin" routes (inside Base64 scripts too), and HTML gets the
// classroom fit block.
#include <string>
#include <string_view>
#include <vector>

namespace corvane::pages {

// origins: upstream origins ("scheme://host[:port]") whose links are made
// root-relative, each in turn; see rewriteOrigins.
std::string rewriteDocument(std::string_view text, bool isHTML, const std::vector<std::string>& origins);

// The configured upstream origin, then the default one when it differs: the
// built-in pages are written against the default.
std::vector<std::string> rewriteOrigins(std::string_view upstream);

// Removes https://www.H, http://www.H, https://H and http://H (H being the
// origin's host with its port, if any), in that order. An occurrence followed
// by a port (":" and a digit) names another origin and stays.
std::string removeOrigin(std::string_view text, std::string_view origin);

std::string patchAttendance(std::string_view text);
// patchAttendance inside every "data:text/javascript;base64," script; a
// script it does not change is copied as it was, not re-encoded.
std::string patchBase64Scripts(std::string_view text);
// Adds the fit block before the last </body> (any case), else at the end;
// a text that already mentions "lumora-fit-text" comes back unchanged.
std::string injectClassroomFit(std::string_view html);
bool shouldRewrite(std::string_view contentType);

// The style and script added by injectClassroomFit, on one line.
std::string_view classroomFitBlock();

}  // namespace corvane::pages
