/*
 * Helpers that handlers use to shape common answers on a ResponseWriter: a plain-text error, a
 * redirect with a clickable note, and the reason phrase for a status code.
 */
#include "httpd/http.hpp"

#include <algorithm>

#include "base/strings.hpp"

namespace corvane::httpd {

// The nosniff header keeps browsers from guessing a type other than plain text for the body.
void plainError(ResponseWriter& w, int status, std::string_view text) {
  w.header().set("Content-Type", "text/plain; charset=utf-8");
  w.header().set("X-Content-Type-Options", "nosniff");
  std::string body(text);
  body.push_back('\n');
  w.send(status, body);
}

// Only GET and HEAD get a body. The location is escaped for an HTML attribute, so "/a?x=1&y=2" is
// written as "/a?x=1&amp;y=2", and the reason phrase follows. Other methods get an empty body.
void redirect(ResponseWriter& w, const Request& r, std::string_view location, int status) {
  w.header().set("Location", location);
  if (r.method == "GET" || r.method == "HEAD") {
    w.header().set("Content-Type", "text/html; charset=utf-8");
    std::string note = "<a href=\"";
    for (char c : location) {
      switch (c) {
        case '&': note += "&amp;"; break;
        case '<': note += "&lt;"; break;
        case '>': note += "&gt;"; break;
        case '"': note += "&#34;"; break;
        case '\'': note += "&#39;"; break;
        default: note.push_back(c);
      }
    }
    note += "\">";
    note += statusText(status);
    note += "</a>.\n\n";
    w.send(status, note);
  } else {
    w.send(status, "");
  }
}

// A code not listed here, such as 418, gets the generic "Status" in its status line.
std::string_view statusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
  }
}

}  // namespace corvane::httpd
