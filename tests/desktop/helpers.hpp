#pragma once
// Small fixtures shared by the desktop tests: a scratch folder, a stub
// browser that records its arguments, and the run log captured to a file.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/log.hpp"

namespace corvane::desktop::fixtures {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "corvane-desktop-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (fs::path(path_) / name).string(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeText(const std::string& path, const std::string& text, fs::perms mode) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, mode);
}

// A browser stand-in: writes its arguments, NUL-separated, to
// "<its path>.args" (renamed into place, so a reader never sees half).
inline void plantStubBrowser(const std::string& path) {
  writeText(path,
            "#!/bin/sh\n"
            "printf '%s\\0' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n",
            fs::perms::owner_all);
}

// The arguments a stub browser was started with, once it has written them;
// nothing when it was not started within the wait.
inline std::optional<std::vector<std::string>> stubArguments(const std::string& stubPath,
                                                             std::chrono::milliseconds wait) {
  auto until = std::chrono::steady_clock::now() + wait;
  std::string file = stubPath + ".args";
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::vector<std::string> args;
  std::string all = readText(file);
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\0') {
      args.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  return args;
}

// Lines of the run log without their date and time.
inline std::vector<std::string> logMessages(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(readText(path));
  for (std::string line; std::getline(in, line);) {
    // "YYYY/MM/DD HH:MM:SS message"
    out.push_back(line.size() > 20 ? line.substr(20) : line);
  }
  return out;
}

// Sends the process-wide log to a file for the life of the object.
class CapturedLog {
 public:
  explicit CapturedLog(std::string path) : path_(std::move(path)) { log::redirect(std::fopen(path_.c_str(), "a")); }
  ~CapturedLog() { log::redirect(nullptr); }
  std::vector<std::string> messages() const { return logMessages(path_); }

 private:
  std::string path_;
};

// Sets or unsets environment variables, restoring them when it goes.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
  }
  void set(const std::string& name, std::optional<std::string> value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    apply(name, value);
  }

 private:
  static void apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

inline unsigned modeOf(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace corvane::desktop::fixtures
