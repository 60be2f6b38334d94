/*
 * Serializes every log line through one mutex and one target file. It falls back to standard error
 * until a file is installed.
 */
#include "base/log.hpp"

#include <ctime>
#include <mutex>
#include <string>

namespace corvane::log {

namespace {
std::mutex mu;
std::FILE* target = nullptr;
}  // namespace

void line(std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  size_t n = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &tm);
  std::string out(stamp, n);
  out.append(message);
  if (out.back() != '\n') out.push_back('\n');
  // The timestamp is built outside the lock; only the write and flush are held.
  std::lock_guard lock(mu);
  std::FILE* f = target ? target : stderr;
  std::fwrite(out.data(), 1, out.size(), f);
  std::fflush(f);
}

void redirect(std::FILE* file) {
  std::lock_guard lock(mu);
  // Redirecting again closes the previously owned file.
  if (target) std::fclose(target);
  target = file;
}

}  // namespace corvane::log
