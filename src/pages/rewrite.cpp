/*
 * Rewrites pages, scripts and style sheets in a fixed sequence driven by rewriteDocument. First
 * each upstream origin is stripped from links, and the literal upgrade-insecure-requests tag is
 * removed. The attendance service address is redirected both in plain text and inside Base64
 * data-URL scripts, which are decoded, patched and re-encoded only when needed. HTML then receives
 * the fit block unless it already carries its marker. Repeated searches go through Needle objects
 * built once as function-local statics and reused by every call.
 */
#include "pages/rewrite.hpp"

#include <array>
#include <functional>

#include "base/strings.hpp"
#include "base/texts.hpp"
#include "pages/base64.hpp"

namespace corvane::pages {

namespace {

// Matched byte for byte; the same tag with other spacing, quoting or case is left in place.
constexpr std::string_view kCSPTag =
    R"(<meta http-equiv="Content-Security-Policy" content="upgrade-insecure-requests">)";
constexpr std::string_view kScriptMarker = "data:text/javascript;base64,";
// Any occurrence of this id anywhere in a page makes injectClassroomFit a no-op, which keeps
// repeated rewrites from adding the block twice.
constexpr std::string_view kFitMarker = "lumora-fit-text";

// The CSS lays option buttons out in four columns, two at 640px or narrower, and pins a 3D iframe
// to the whole viewport. The script resizes text every 500 ms and asks for fullscreen on clicks
// and after 400 ms. Example: a 10-character button 240px wide gets floor(240/6.2)=38px, inside the
// 15 to 40 range.
constexpr std::string_view kFitBlock =
    R"(<style id="lumora-fit-text">)"
    R"(.options{display:grid!important;grid-template-columns:repeat(4,minmax(0,1fr))!important})"
    R"(@media (max-width:640px){.options{grid-template-columns:repeat(2,minmax(0,1fr))!important}})"
    R"(iframe[src*="v=3d"]{position:fixed!important;top:0!important;left:0!important;width:100%!important;height:100%!important;z-index:5})"
    R"(body:has(iframe[src*="v=3d"]) .bar{display:none!important})"
    R"(</style>)"
    R"(<script id="lumora-fit-script">(function(){)"
    R"(function fit(el){var t=(el.textContent||"").trim(),n=t.length;if(!n)return;)"
    R"(var p=el.parentElement,w=el.clientWidth||(p&&p.clientWidth)||240;)"
    R"(var max=(el.getAttribute("class")||"").indexOf("word")>=0?64:40;)"
    R"(var s=Math.floor(w/(n*0.62));if(s>max)s=max;if(s<15)s=15;)"
    R"(el.style.fontSize=s+"px";el.style.lineHeight="1.15";el.style.whiteSpace="normal";el.style.wordBreak="break-word";})"
    R"(function pass(){var l=document.querySelectorAll(".word,.options button");for(var i=0;i<l.length;i++)fit(l[i]);})"
    R"(function full(){var d=document.documentElement,r=d.requestFullscreen||d.webkitRequestFullscreen;)"
    R"(if(!r||document.fullscreenElement||document.webkitFullscreenElement)return;)"
    R"(try{var q=r.call(d);if(q&&q.catch)q.catch(function(){});}catch(e){}})"
    R"(pass();setInterval(pass,500);document.addEventListener("click",full,false);setTimeout(full,400);)"
    R"(})();</script>)";

// A fixed text searched with skips: documents are full of the first bytes of
// these texts ("<", "r", "d", "l"), which would make a byte-by-byte search
// stop at nearly every tag. Built once; not copyable, the searcher points
// into the text.
class Needle {
 public:
  explicit Needle(std::string text) : text_(std::move(text)), searcher_(text_.begin(), text_.end()) {}
  Needle(const Needle&) = delete;
  Needle& operator=(const Needle&) = delete;

  // Returns an offset into hay, or npos when from lies past the end or nothing matches; an empty
  // needle matches at from.
  size_t in(std::string_view hay, size_t from = 0) const {
    if (from > hay.size()) return std::string_view::npos;
    auto [first, last] = searcher_(hay.begin() + from, hay.end());
    return first == hay.end() && text_.size() > 0 ? std::string_view::npos : size_t(first - hay.begin());
  }
  size_t size() const { return text_.size(); }

 private:
  std::string text_;
  // Holds iterators into text_, which is why copying is deleted and why text_ must be declared
  // first so it is built before the searcher.
  std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
};

const Needle& cspTag() {
  static const Needle n{std::string(kCSPTag)};
  return n;
}
const Needle& scriptMarker() {
  static const Needle n{std::string(kScriptMarker)};
  return n;
}
const Needle& fitMarker() {
  static const Needle n{std::string(kFitMarker)};
  return n;
}

struct AttendancePatch {
  Needle from;
  std::string to;
};

// The two spellings, without and with a space after return, are replaced in this order by
// patchAttendance.
const std::array<AttendancePatch, 2>& attendancePatches() {
  static const std::array<AttendancePatch, 2> patches{{
      {Needle("return\"" + std::string(texts::kAttendanceOrigin) + "\""), R"(return location.origin+"/lumora/chuqin")"},
      {Needle("return \"" + std::string(texts::kAttendanceOrigin) + "\""),
       R"(return location.origin + "/lumora/chuqin")"},
  }};
  return patches;
}

// Lets patchBase64Scripts keep a script's original encoding when nothing in it would change.
bool needsAttendancePatch(std::string_view text) {
  for (const auto& p : attendancePatches())
    if (p.from.in(text) != std::string_view::npos) return true;
  return false;
}

// One left-to-right pass; moves the text through untouched when there is
// nothing to replace, so a multi-megabyte page costs no copy per pass.
std::string replaceIn(std::string text, const Needle& from, std::string_view to) {
  size_t pos = from.in(text);
  if (pos == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  // Each search resumes after the previous match in the input, so replacements are never
  // rescanned; with needle "aa", "aaa" gives one replacement and a trailing "a".
  for (; pos != std::string::npos; pos = from.in(text, start)) {
    out.append(text, start, pos - start).append(to);
    start = pos + from.size();
  }
  out.append(text, start, std::string::npos);
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Leftmost occurrence of form at or after from. The search is anchored on the
// part from "://" on, whose first byte is rare in documents, and the scheme
// before it is checked in place: the same matches as a plain search, with far
// fewer false starts in pages full of links.
size_t findForm(std::string_view text, std::string_view form, size_t from) {
  size_t sep = form.find("://");
  if (sep == std::string_view::npos) return text.find(form, from);
  std::string_view scheme = form.substr(0, sep), rest = form.substr(sep);
  for (size_t at = text.find(rest, from + sep); at != std::string_view::npos; at = text.find(rest, at + 1)) {
    size_t start = at - sep;
    if (text.compare(start, sep, scheme) == 0) return start;
  }
  return std::string_view::npos;
}

std::string removeForm(std::string text, std::string_view form) {
  size_t pos = findForm(text, form, 0);
  if (pos == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (; pos != std::string::npos; pos = findForm(text, form, pos)) {
    size_t end = pos + form.size();
    bool withPort = end + 1 < text.size() && text[end] == ':' && isDigit(text[end + 1]);
    if (withPort) {
      pos = end;
      continue;
    }
    out.append(text, start, pos - start);
    start = pos = end;
  }
  out.append(text, start, std::string::npos);
  return out;
}

std::string_view hostOf(std::string_view origin) {
  size_t sep = origin.find("://");
  if (sep == std::string_view::npos) return {};
  std::string_view host = origin.substr(sep + 3);
  return host.substr(0, host.find_first_of("/?#"));
}

// Scans start positions from the last possible one down to 0, so the rightmost match wins; an
// empty needle returns haystack.size().
size_t rfindNoCase(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return std::string_view::npos;
  for (size_t i = haystack.size() - needle.size() + 1; i-- > 0;)
    if (iequals(haystack.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

std::string removeOriginFrom(std::string text, std::string_view origin) {
  std::string_view host = hostOf(origin);
  // Every form holds the host; most documents never name it.
  if (host.empty() || text.find(host) == std::string::npos) return text;
  // Each form gets its own full pass over the text, in the order listed.
  for (std::string_view scheme : {"https://www.", "http://www.", "https://", "http://"})
    text = removeForm(std::move(text), std::string(scheme).append(host));
  return text;
}

}  // namespace

std::string removeOrigin(std::string_view text, std::string_view origin) {
  return removeOriginFrom(std::string(text), origin);
}

// Origins are stripped only from the plain text: Base64 scripts are still encoded at that point,
// and patchBase64Scripts changes nothing but the attendance address inside them. The fit block is
// added last, so it is never rewritten.
std::string rewriteDocument(std::string_view text, bool isHTML, const std::vector<std::string>& origins) {
  std::string out(text);
  for (const auto& origin : origins) out = removeOriginFrom(std::move(out), origin);
  out = replaceIn(std::move(out), cspTag(), "");
  out = patchAttendance(out);
  out = patchBase64Scripts(out);
  if (isHTML) out = injectClassroomFit(out);
  return out;
}

std::vector<std::string> rewriteOrigins(std::string_view upstream) {
  std::vector<std::string> origins{std::string(upstream)};
  // When the configured upstream equals the default, the list has a single entry.
  if (upstream != texts::kDefaultUpstream) origins.emplace_back(texts::kDefaultUpstream);
  return origins;
}

std::string patchAttendance(std::string_view text) {
  std::string out(text);
  for (const auto& p : attendancePatches()) out = replaceIn(std::move(out), p.from, p.to);
  return out;
}

std::string patchBase64Scripts(std::string_view text) {
  size_t marker = scriptMarker().in(text);
  if (marker == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::string decoded;  // reused by every script
  size_t pos = 0;
  // Each chunk copied runs up to the start of the Base64 run, so the marker is kept. The run ends
  // at the first non-Base64 byte, which the next chunk copies. A run that fails to decode, or
  // needs no patch, goes out exactly as it was.
  for (; marker != std::string_view::npos; marker = scriptMarker().in(text, pos)) {
    size_t runStart = marker + kScriptMarker.size();
    size_t runEnd = runStart;
    while (runEnd < text.size() && isBase64Char(text[runEnd])) ++runEnd;
    out.append(text.substr(pos, runStart - pos));
    std::string_view run = text.substr(runStart, runEnd - runStart);
    // clear keeps the buffer's capacity, so decoding later scripts does not reallocate.
    decoded.clear();
    if (base64DecodeAppend(run, decoded) && needsAttendancePatch(decoded))
      base64EncodeAppend(patchAttendance(decoded), out);
    else
      out.append(run);
    pos = runEnd;
  }
  out.append(text.substr(pos));
  return out;
}

std::string injectClassroomFit(std::string_view html) {
  if (fitMarker().in(html) != std::string_view::npos) return std::string(html);
  // Inserted before the last "</body>" so the script runs after the elements it measures; without
  // one, the block goes at the very end.
  size_t at = rfindNoCase(html, "</body>");
  if (at == std::string_view::npos) at = html.size();
  std::string out;
  out.reserve(html.size() + kFitBlock.size());
  out.append(html.substr(0, at)).append(kFitBlock).append(html.substr(at));
  return out;
}

bool shouldRewrite(std::string_view contentType) {
  std::string lower = asciiLower(contentType);
  // Lower-cased substring tests, so "Application/JavaScript; charset=utf-8" matches; a type such
  // as JSON does not.
  return contains(lower, "text/html") || contains(lower, "javascript") || contains(lower, "text/css");
}

std::string_view classroomFitBlock() { return kFitBlock; }

}  // namespace corvane::pages
