#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// Ordered multi-valued header block; names compare without regard to case.
class Headers {
 public:
  std::string_view get(std::string_view name) const;  // first value, empty when absent
  std::vector<std::string_view> all(std::string_view name) const;
  bool has(std::string_view name) const;
  void set(std::string_view name, std::string_view value);  // replaces every value
  void add(std::string_view name, std::string_view value);
  void remove(std::string_view name);
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }
  void clear() { items_.clear(); }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace corvane
