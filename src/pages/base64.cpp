/*
 * Standard base64 with + and / and = padding, always appending to the caller's string. Decoding
 * uses a 256-entry table built at compile time, in which every byte outside the alphabet maps to
 * kInvalid.
 */
#include "pages/base64.hpp"

#include <array>
#include <cstdint>

namespace corvane::pages {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = kInvalid;
  for (int i = 0; i < 64; ++i) t[uint8_t(kAlphabet[i])] = uint8_t(i);
  return t;
}

constexpr auto kDecode = makeDecodeTable();

}  // namespace

// Padding counts as a base64 character here, wherever it stands.
bool isBase64Char(char c) { return c == '=' || kDecode[uint8_t(c)] != kInvalid; }

// Input must come in whole groups of four. Padding is read only from the last two characters, and
// an = anywhere else decodes as invalid. "TWE=" has one pad, so three bytes are written and one is
// trimmed, leaving "Ma". On failure, out is cut back to its old size; empty input succeeds and
// appends nothing.
bool base64DecodeAppend(std::string_view in, std::string& out) {
  if (in.size() % 4 != 0) return false;
  size_t pad = 0;
  if (!in.empty() && in.back() == '=') pad = in[in.size() - 2] == '=' ? 2 : 1;
  const size_t start = out.size();
  out.resize(start + in.size() / 4 * 3);
  char* dst = out.data() + start;
  const auto* src = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  for (size_t i = 0; i < n; i += 4) {
    const bool last = i + 4 == n;
    uint8_t a = kDecode[src[i]], b = kDecode[src[i + 1]];
    uint8_t c = (last && pad == 2) ? 0 : kDecode[src[i + 2]];
    uint8_t d = (last && pad >= 1) ? 0 : kDecode[src[i + 3]];
    // Valid values are below 64; kInvalid has the top bits set.
    if ((a | b | c | d) & 0xC0) {
      out.resize(start);
      return false;
    }
    uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | d;
    *dst++ = char(v >> 16);
    *dst++ = char(v >> 8 & 0xFF);
    *dst++ = char(v & 0xFF);
  }
  out.resize(out.size() - pad);
  return true;
}

// Writes four characters per three input bytes, rounding up: 4 bytes give 8 characters, with the
// last byte ending as two characters and "==". A two-byte tail ends with a single "=".
void base64EncodeAppend(std::string_view in, std::string& out) {
  const size_t start = out.size();
  out.resize(start + (in.size() + 2) / 3 * 4);
  char* dst = out.data() + start;
  const auto* src = reinterpret_cast<const unsigned char*>(in.data());
  size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    uint32_t v = uint32_t(src[i]) << 16 | uint32_t(src[i + 1]) << 8 | src[i + 2];
    *dst++ = kAlphabet[v >> 18];
    *dst++ = kAlphabet[v >> 12 & 63];
    *dst++ = kAlphabet[v >> 6 & 63];
    *dst++ = kAlphabet[v & 63];
  }
  size_t rest = in.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t(src[i]) << 16 | (rest == 2 ? uint32_t(src[i + 1]) << 8 : 0);
    *dst++ = kAlphabet[v >> 18];
    *dst++ = kAlphabet[v >> 12 & 63];
    *dst++ = rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    *dst++ = '=';
  }
}

}  // namespace corvane::pages
