#pragma once
// Whether bytes are what their path promises: a page, a JSON answer, an image.
#include <string_view>

namespace corvane::cache {

bool acceptBody(std::string_view path, std::string_view body);
bool htmlOK(std::string_view body, std::string_view required);
bool jsonOK(std::string_view body, std::string_view required);
bool bytesContainsHTML(std::string_view body);
bool imagePath(std::string_view path);
bool imageBytesOK(std::string_view path, std::string_view body);
bool neonImageOK(std::string_view body);

}  // namespace corvane::cache
