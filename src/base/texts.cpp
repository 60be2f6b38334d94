/*
 * Builds the numbered error text by appending the decimal code to a fixed prefix.
 */
#include "base/texts.hpp"

namespace corvane::texts {

std::string status(int code) { return "状态 " + std::to_string(code); }

}  // namespace corvane::texts
