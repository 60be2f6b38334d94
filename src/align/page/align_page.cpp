/*
 * Serves the progress page from bytes linked into the binary between two symbols.
 */
#include "align/page/align_page.hpp"

extern "C" const char corvane_align_html_begin[];
extern "C" const char corvane_align_html_end[];

namespace corvane::align {

std::string_view alignPageHtml() {
  // The length is the distance from the begin symbol to the end symbol; nothing is copied.
  return {corvane_align_html_begin, size_t(corvane_align_html_end - corvane_align_html_begin)};
}

void serveAlignPage(httpd::Request&, httpd::ResponseWriter& w) {
  w.header().set("Content-Type", "text/html; charset=utf-8");
  w.header().set("Cache-Control", "no-store");
  w.send(200, alignPageHtml());
}

}  // namespace corvane::align
