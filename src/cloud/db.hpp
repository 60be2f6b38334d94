#pragma once
// A thin layer over SQLite. Every value reaches SQL through a bound parameter
// of a prepared statement; exec() is for the fixed schema text only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace corvane::cloud {

class Stmt {
 public:
  Stmt(Stmt&&) noexcept;
  Stmt& operator=(Stmt&&) = delete;
  ~Stmt();

  // Parameters count from 1, as in SQL.
  Stmt& bind(int index, int64_t value);
  Stmt& bind(int index, std::string_view text);
  Stmt& bindNull(int index);
  // True while a row is ready; false once the statement is done.
  Result<bool> step();
  // Runs to the end, for statements that return no rows.
  Status run();

  int64_t integer(int column) const;
  std::string text(int column) const;
  bool isNull(int column) const;

 private:
  friend class Db;
  Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
  sqlite3* db_;
  sqlite3_stmt* s_;
  int bindFailure_ = 0;
};

class Db {
 public:
  static Result<std::unique_ptr<Db>> open(const std::string& path);
  ~Db();
  Status exec(const char* fixedSql);
  Result<Stmt> prepare(std::string_view sql);
  int64_t changes() const;
  int64_t lastInsertId() const;

 private:
  explicit Db(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// BEGIN IMMEDIATE on construction, ROLLBACK unless commit() succeeded.
class Transaction {
 public:
  explicit Transaction(Db& db);
  ~Transaction();
  Status begun() const { return begun_; }
  Status commit();

 private:
  Db& db_;
  Status begun_;
  bool open_ = false;
};

}  // namespace corvane::cloud
