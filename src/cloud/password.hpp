#pragma once
// Password hashing and random tokens. Passwords are kept only as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a fresh random salt
// per password; tokens are kept only as their SHA-256.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace corvane::cloud {

inline constexpr int kPbkdf2Iterations = 100'000;

Result<std::string> hashPassword(std::string_view password);
// False for a wrong password and for a stored text that can't be read.
bool verifyPassword(std::string_view password, std::string_view stored);
// 32 random bytes as 64 lower-case hexadecimal digits.
Result<std::string> randomToken();

}  // namespace corvane::cloud
