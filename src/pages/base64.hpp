#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding) for the scripts embedded
// as data URLs; the largest is several megabytes, so both directions append
// to one buffer in a single pass.
#include <string>
#include <string_view>

namespace corvane::pages {

bool isBase64Char(char c);
// Appends the decoded bytes to out and returns true; on malformed input
// (length not a multiple of 4, "=" anywhere but the last two places, a
// character outside the alphabet) returns false and leaves out as it was.
bool base64DecodeAppend(std::string_view in, std::string& out);
void base64EncodeAppend(std::string_view in, std::string& out);

}  // namespace corvane::pages
