/*
 * Builds the Installer records offered as host updates, either from a generated shell script that
 * only logs its runs or from a file read as it is. Both paths check the version first and end in
 * finish(), which names the file after the version and digests the bytes.
 */
#include "cloud/installer.hpp"

#include "platform/digest.hpp"
#include "platform/fs.hpp"

namespace corvane::cloud {

namespace {

// One single-quoted shell word: a quote inside becomes '\''.
std::string shellQuote(const std::string& s) {
  // For example, it's becomes 'it'\''s', which the shell reads back as one word.
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  return out + "'";
}

Installer finish(const std::string& version, std::string bytes) {
  Installer inst;
  inst.version = version;
  inst.fileName = "lumora-setup-" + version + ".exe";
  // The digest is taken before the bytes are moved into the record.
  inst.sha256 = platform::sha256Hex(bytes);
  inst.bytes = std::move(bytes);
  return inst;
}

}  // namespace

bool plainVersion(const std::string& version) {
  // "1.4.1" passes, while "", ".1", "1." and "1..4" fail, as does any character other than digits
  // and dots. This is what lets the version go into the script text and the file name without
  // escaping.
  if (version.empty() || version.size() > 32 || version.front() == '.' || version.back() == '.') return false;
  for (char c : version)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return version.find("..") == std::string::npos;
}

Result<Installer> makeTestInstaller(const std::string& version, const std::string& recordFile) {
  if (!plainVersion(version)) return Error{"installer version must be dotted numbers: " + version};
  std::string script =
      "#!/bin/sh\n"
      "# Corvane test installer " +
      version +
      ", published by corvane-cloud. It installs\n"
      "# nothing: each run appends one line to the record file below.\n"
      "record=" +
      shellQuote(recordFile) +
      "\n"
      "{\n"
      "  printf '%s version " +
      version +
      " ran %s' \"$(date -u +%Y-%m-%dT%H:%M:%SZ)\" \"$0\"\n"
      "  for a in \"$@\"; do printf ' [%s]' \"$a\"; done\n"
      "  printf '\\n'\n"
      "} >> \"$record\"\n";
  return finish(version, std::move(script));
}

Result<Installer> loadInstaller(const std::string& file, const std::string& version) {
  if (!plainVersion(version)) return Error{"installer version must be dotted numbers: " + version};
  auto bytes = platform::readFile(file);
  if (!bytes) return bytes.error();
  return finish(version, std::move(*bytes));
}

}  // namespace corvane::cloud
