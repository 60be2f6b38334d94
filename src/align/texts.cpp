/*
 * Builds the sync client's status errors by appending the numeric code to a fixed prefix.
 */
#include "align/texts.hpp"

namespace corvane::align::texts {

std::string manifestStatus(int code) { return "清单状态 " + std::to_string(code); }
std::string contentStatus(int code) { return "内容状态 " + std::to_string(code); }

}  // namespace corvane::align::texts
