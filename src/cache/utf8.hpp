#pragma once
// UTF-8 sequence reading shared by the name sanitiser and the JSON writer.
#include <cstddef>
#include <string_view>

namespace corvane::cache {

// Length (2 to 4) of the well-formed multi-byte sequence at the start of s,
// or 0 when s begins with ASCII or an ill-formed byte. Overlong forms,
// surrogates and values above U+10FFFF are ill-formed.
inline size_t utf8MultiByteLength(std::string_view s) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  auto cont = [&](size_t k, unsigned char lo, unsigned char hi) { return k < s.size() && at(k) >= lo && at(k) <= hi; };
  if (s.empty()) return 0;
  unsigned char c = at(0);
  if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

}  // namespace corvane::cache
