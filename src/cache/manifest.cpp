/*
 * Reads and writes the sync protocol's JSON records with Boost.JSON. Parsing goes through
 * parseText, then a Reader walks the value field by field into the record; the Reader keeps only
 * the first type error and every later call becomes a no-op, so callers check failed() once at the
 * end. Writing builds the text by hand with ObjectWriter and appendQuoted so key order, indent and
 * escaping are fixed, and file-entry fields that a reader would take as zero anyway are left out.
 */
#include "cache/manifest.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "cache/utf8.hpp"

namespace corvane::cache {

namespace json = boost::json;

namespace {

// Reading: a missing key or null leaves the field at its zero value; any
// other value of the wrong kind fails the whole text. The first failure is
// kept and the rest of the walk is skipped.
class Reader {
 public:
  bool failed() const { return !err_.empty(); }
  Error error() const { return Error{err_}; }

  void fail(const std::string& where, const json::value& v, std::string_view want) {
    if (failed()) return;
    // Example: {"pages":[{"path":5}]} fails with "json: cannot read number into pages.path of type
    // string".
    err_ = "json: cannot read " + std::string(kindName(v)) + " into " + where + " of type " + std::string(want);
  }

  // The object to walk, or nullptr when v is null or already failed.
  const json::object* object(const json::value& v, const std::string& where) {
    // Null gives nullptr without failing, so callers treat null like an absent key.
    if (failed() || v.is_null()) return nullptr;
    if (!v.is_object()) {
      fail(where, v, "object");
      return nullptr;
    }
    return &v.get_object();
  }

  void string(const json::object& o, std::string_view key, const std::string& where, std::string& out) {
    const json::value* v = o.if_contains(key);
    if (failed() || !v || v->is_null()) return;
    if (!v->is_string()) return fail(where + "." + std::string(key), *v, "string");
    out.assign(v->get_string().data(), v->get_string().size());
  }

  void boolean(const json::object& o, std::string_view key, const std::string& where, bool& out) {
    const json::value* v = o.if_contains(key);
    if (failed() || !v || v->is_null()) return;
    if (!v->is_bool()) return fail(where + "." + std::string(key), *v, "bool");
    out = v->get_bool();
  }

  // Only integral numbers within int64: 1.5, 1e3 and 2^63 are refused.
  void int64(const json::object& o, std::string_view key, const std::string& where, int64_t& out) {
    const json::value* v = o.if_contains(key);
    if (failed() || !v || v->is_null()) return;
    if (!v->is_int64()) return fail(where + "." + std::string(key), *v, "int64");
    out = v->get_int64();
  }

 private:
  static std::string_view kindName(const json::value& v) {
    switch (v.kind()) {
      case json::kind::null: return "null";
      case json::kind::bool_: return "bool";
      case json::kind::int64:
      case json::kind::uint64:
      case json::kind::double_: return "number";
      case json::kind::string: return "string";
      case json::kind::array: return "array";
      case json::kind::object: return "object";
    }
    // Not reached for the listed kinds; it keeps every control path returning a value.
    return "value";
  }

  std::string err_;
};

Result<json::value> parseText(std::string_view text) {
  boost::system::error_code ec;
  json::value v = json::parse(json::string_view(text.data(), text.size()), ec);
  if (ec) return Error{"json: " + ec.message()};
  return v;
}

std::optional<std::vector<ManifestFile>> readFiles(Reader& r, const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  // A missing key and null both leave the list as nullopt, which encodeWorkManifest later writes
  // back as null.
  if (r.failed() || !v || v->is_null()) return std::nullopt;
  std::string where(key);
  if (!v->is_array()) {
    r.fail(where, *v, "array");
    return std::nullopt;
  }
  std::vector<ManifestFile> files;
  files.reserve(v->get_array().size());
  for (const auto& item : v->get_array()) {
    ManifestFile f;
    // A null array item yields no fields and no failure, so "[null]" reads as one entry with an
    // empty path.
    if (const auto* fo = r.object(item, where)) {
      r.string(*fo, "path", where, f.path);
      r.boolean(*fo, "auth", where, f.auth);
      r.string(*fo, "sha256", where, f.sha256);
      r.int64(*fo, "bytes", where, f.bytes);
    }
    // Checked after each item so the first bad entry stops the walk and the partial list is
    // dropped.
    if (r.failed()) return std::nullopt;
    files.push_back(std::move(f));
  }
  return files;
}

// Writing follows the usual compact-escaping rules of a Go-style encoder, so
// the file reads the same whoever wrote it: quote, backslash and control
// bytes escaped, plus <, >, & and U+2028/U+2029 for safe embedding in HTML;
// an ill-formed byte becomes \ufffd.
void appendQuoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += char(c);
          }
      }
      ++i;
      continue;
    }
    // A well-formed sequence is copied whole; an ill-formed lead byte is replaced and only that
    // one byte is skipped, so the bytes after it are examined afresh.
    size_t n = utf8MultiByteLength(s.substr(i));
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    auto seq = s.substr(i, n);
    if (seq == "\xE2\x80\xA8" || seq == "\xE2\x80\xA9") {
      out += seq[2] == '\xA8' ? "\\u2028" : "\\u2029";
    } else {
      out.append(seq);
    }
    i += n;
  }
  out += '"';
}

// Members of one object at one indent level, written as "key": value with
// the two-space indent of the file.
class ObjectWriter {
 public:
  // The opening brace is written at construction, so the writer must be created exactly where the
  // object starts in out.
  ObjectWriter(std::string& out, int depth) : out_(out), depth_(depth) { out_ += '{'; }

  // Returns the shared buffer so the caller appends the value right after ": "; that value must be
  // complete before the next key call.
  std::string& key(std::string_view k) {
    out_ += first_ ? "\n" : ",\n";
    first_ = false;
    indent(out_, depth_ + 1);
    appendQuoted(out_, k);
    out_ += ": ";
    return out_;
  }

  // An object with no keys closes as "{}" on the same line.
  void close() {
    if (!first_) {
      out_ += '\n';
      indent(out_, depth_);
    }
    out_ += '}';
  }

  static void indent(std::string& out, int depth) { out.append(size_t(depth) * 2, ' '); }

 private:
  std::string& out_;
  int depth_;
  bool first_ = true;
};

// Leaving out false, empty and zero fields loses nothing, because the Reader reads an absent key
// as that same zero value.
void writeFile(std::string& out, const ManifestFile& f, int depth) {
  ObjectWriter w(out, depth);
  appendQuoted(w.key("path"), f.path);
  if (f.auth) w.key("auth") += "true";
  if (!f.sha256.empty()) appendQuoted(w.key("sha256"), f.sha256);
  if (f.bytes != 0) w.key("bytes") += std::to_string(f.bytes);
  w.close();
}

void writeFiles(std::string& out, const std::optional<std::vector<ManifestFile>>& files, int depth) {
  if (!files) {
    out += "null";
    return;
  }
  if (files->empty()) {
    out += "[]";
    return;
  }
  out += '[';
  // With depth 1 each entry starts at four spaces, its keys sit at six and the closing bracket at
  // two.
  for (size_t i = 0; i < files->size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    ObjectWriter::indent(out, depth + 1);
    writeFile(out, (*files)[i], depth + 1);
  }
  out += '\n';
  ObjectWriter::indent(out, depth);
  out += ']';
}

}  // namespace

Result<WorkManifest> parseWorkManifest(std::string_view text) {
  auto v = parseText(text);
  if (!v) return v.error();
  Reader r;
  WorkManifest m;
  // A bare null is not a manifest: it would read as one that lists no pages.
  if (v->is_null()) r.fail("manifest", *v, "object");
  if (const auto* o = r.object(*v, "manifest")) {
    m.pages = readFiles(r, *o, "pages");
    m.assets = readFiles(r, *o, "assets");
    // A host key that is null leaves host as nullopt; an empty object still sets it, with every
    // field at zero.
    if (const json::value* h = o->if_contains("host")) {
      if (const auto* ho = r.object(*h, "host")) {
        HostUpdate host;
        r.string(*ho, "version", "host", host.version);
        r.string(*ho, "url", "host", host.url);
        r.string(*ho, "sha256", "host", host.sha256);
        r.int64(*ho, "bytes", "host", host.bytes);
        m.host = std::move(host);
      }
    }
  }
  if (r.failed()) return r.error();
  return m;
}

Result<FileStat> parseFileStat(std::string_view text) {
  auto v = parseText(text);
  if (!v) return v.error();
  Reader r;
  FileStat st;
  // Same rule as for the manifest: a bare null is refused.
  if (v->is_null()) r.fail("stat", *v, "object");
  if (const auto* o = r.object(*v, "stat")) {
    r.string(*o, "path", "stat", st.path);
    r.string(*o, "sha256", "stat", st.sha256);
    r.int64(*o, "bytes", "stat", st.bytes);
  }
  if (r.failed()) return r.error();
  return st;
}

std::string encodeWorkManifest(const WorkManifest& m) {
  std::string out;
  ObjectWriter w(out, 0);
  writeFiles(w.key("pages"), m.pages, 1);
  writeFiles(w.key("assets"), m.assets, 1);
  // Unlike file entries, host fields are written even when empty or zero.
  auto& h = w.key("host");
  if (!m.host) {
    h += "null";
  } else {
    // Built on the same buffer at depth 1, so its braces nest inside the value slot that
    // key("host") just opened.
    ObjectWriter hw(out, 1);
    appendQuoted(hw.key("version"), m.host->version);
    appendQuoted(hw.key("url"), m.host->url);
    appendQuoted(hw.key("sha256"), m.host->sha256);
    hw.key("bytes") += std::to_string(m.host->bytes);
    hw.close();
  }
  w.close();
  return out;
}

}  // namespace corvane::cache
