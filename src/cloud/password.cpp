/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 over a fresh 16-byte salt into a 32-byte result,
 * written as four "$"-separated fields. verifyPassword parses that text, reruns the derivation
 * with the stored count, salt and length, and compares the results in constant time. randomToken
 * draws 32 bytes from the same OpenSSL generator.
 */
#include "cloud/password.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "base/strings.hpp"

namespace corvane::cloud {

namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

// Each byte becomes two lower-case digits, high nibble first, so 0xA7 gives "a7".
std::string hex(const unsigned char* d, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[d[i] >> 4];
    out[2 * i + 1] = digits[d[i] & 15];
  }
  return out;
}

// Accepts only the lower-case digits that hex() writes; an odd length or any other character
// fails.
bool unhex(std::string_view s, std::vector<unsigned char>& out) {
  if (s.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = nibble(s[i]), lo = nibble(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back((unsigned char)(hi * 16 + lo));
  }
  return true;
}

bool derive(std::string_view password, const unsigned char* salt, size_t saltLen, int iterations, unsigned char* out,
            size_t outLen) {
  return PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt, int(saltLen), iterations, EVP_sha256(),
                           int(outLen), out) == 1;
}

}  // namespace

Result<std::string> hashPassword(std::string_view password) {
  unsigned char salt[kSaltBytes];
  if (RAND_bytes(salt, sizeof salt) != 1) return Error{"random: no entropy"};
  unsigned char hash[kHashBytes];
  if (!derive(password, salt, sizeof salt, kPbkdf2Iterations, hash, sizeof hash)) return Error{"pbkdf2 failed"};
  return "pbkdf2-sha256$" + std::to_string(kPbkdf2Iterations) + "$" + hex(salt, sizeof salt) + "$" +
         hex(hash, sizeof hash);
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  auto parts = split(stored, '$');
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
  // The stored count is used rather than kPbkdf2Iterations, so records made with another count
  // still verify.
  auto iterations = parseInt64(parts[1]);
  // Bounded so a damaged record can't stall a login for minutes.
  if (!iterations || *iterations < 1 || *iterations > 10'000'000) return false;
  std::vector<unsigned char> salt, want;
  if (!unhex(parts[2], salt) || !unhex(parts[3], want) || salt.empty() || want.empty()) return false;
  // The output length follows the stored hash, so the comparison covers every stored byte.
  std::vector<unsigned char> got(want.size());
  if (!derive(password, salt.data(), salt.size(), int(*iterations), got.data(), got.size())) return false;
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(got.data(), want.data(), want.size()) == 0;
}

Result<std::string> randomToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return Error{"random: no entropy"};
  return hex(bytes, sizeof bytes);
}

}  // namespace corvane::cloud
