#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace corvane::platform {

// 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// Incremental form, for bodies that arrive in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  void update(std::string_view bytes);
  std::string hex();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvane::platform
