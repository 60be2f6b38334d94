#pragma once
// application/x-www-form-urlencoded fields, as a form body or a raw query.
#include <boost/url/encoding_opts.hpp>
#include <boost/url/parse_query.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::cloud {

// The first value of the field, decoded ("+" is a blank); none when absent
// or when the text is not a valid form encoding.
inline std::optional<std::string> formValue(std::string_view encoded, std::string_view name) {
  auto params = boost::urls::parse_query(encoded);
  if (!params) return std::nullopt;
  boost::urls::encoding_opts opt;
  opt.space_as_plus = true;
  for (auto p : *params) {
    if (p.key.decode(opt) != name) continue;
    return p.has_value ? p.value.decode(opt) : std::string();
  }
  return std::nullopt;
}

}  // namespace corvane::cloud
