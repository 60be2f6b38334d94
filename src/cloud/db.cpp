/*
 * Wraps SQLite's C interface in owning types: Db holds one connection and hands out Stmt objects,
 * which keep the connection pointer for error text, and Transaction borrows a Db for one write
 * transaction. A failed bind is stored on the statement and reported at the next step(), so a
 * chain of bind calls needs no checks of its own.
 */
#include "cloud/db.hpp"

#include <sqlite3.h>

namespace corvane::cloud {

namespace {
Error sqlError(sqlite3* db, int code) {
  // With a connection, the message describes its latest failure; without one, only the code itself
  // can be turned into text.
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return Error{std::string("sqlite: ") + (msg ? msg : sqlite3_errstr(code))};
}
}  // namespace

// The source gives up its statement, so only one destructor finalizes it.
Stmt::Stmt(Stmt&& o) noexcept : db_(o.db_), s_(o.s_), bindFailure_(o.bindFailure_) { o.s_ = nullptr; }

Stmt::~Stmt() {
  if (s_) sqlite3_finalize(s_);
}

Stmt& Stmt::bind(int index, int64_t value) {
  int rc = sqlite3_bind_int64(s_, index, value);
  // Only the first failing bind is kept, and step() refuses to run while it is set.
  if (rc != SQLITE_OK && !bindFailure_) bindFailure_ = rc;
  return *this;
}

Stmt& Stmt::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after this call.
  int rc = sqlite3_bind_text64(s_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK && !bindFailure_) bindFailure_ = rc;
  return *this;
}

Stmt& Stmt::bindNull(int index) {
  int rc = sqlite3_bind_null(s_, index);
  if (rc != SQLITE_OK && !bindFailure_) bindFailure_ = rc;
  return *this;
}

Result<bool> Stmt::step() {
  if (bindFailure_) return Error{std::string("sqlite: ") + sqlite3_errstr(bindFailure_)};
  int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return sqlError(db_, rc);
}

Status Stmt::run() {
  for (;;) {
    auto r = step();
    if (!r) return r.error();
    if (!*r) return {};
  }
}

int64_t Stmt::integer(int column) const { return sqlite3_column_int64(s_, column); }

std::string Stmt::text(int column) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
  // The byte count is read after the text, so it measures the UTF-8 form just returned; a NULL
  // column gives an empty string.
  int n = sqlite3_column_bytes(s_, column);
  return p ? std::string(p, size_t(n)) : std::string();
}

bool Stmt::isNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }

Result<std::unique_ptr<Db>> Db::open(const std::string& path) {
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The handle may be set even when opening fails, so its message is read before it is closed.
    Error e = sqlError(raw, rc);
    sqlite3_close(raw);
    return e;
  }
  std::unique_ptr<Db> db(new Db(raw));
  // Another process (a second stand-in on the same folder) waits instead of failing at once.
  sqlite3_busy_timeout(raw, 5000);
  if (auto s = db->exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"); !s) return s.error();
  return db;
}

Db::~Db() { sqlite3_close(db_); }

Status Db::exec(const char* fixedSql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, fixedSql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    std::string text = std::string("sqlite: ") + (msg ? msg : sqlite3_errstr(rc));
    sqlite3_free(msg);
    return Error{text};
  }
  return {};
}

Result<Stmt> Db::prepare(std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  // Only the first statement in sql is compiled; any text after it is ignored.
  int rc = sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &s, nullptr);
  if (rc != SQLITE_OK) return sqlError(db_, rc);
  return Stmt(db_, s);
}

int64_t Db::changes() const { return sqlite3_changes64(db_); }
int64_t Db::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// open_ is set only when BEGIN succeeded, so a failed begin never issues a ROLLBACK.
Transaction::Transaction(Db& db) : db_(db), begun_(db.exec("BEGIN IMMEDIATE")) { open_ = begun_.ok(); }

Transaction::~Transaction() {
  if (open_) (void)db_.exec("ROLLBACK");
}

Status Transaction::commit() {
  auto s = db_.exec("COMMIT");
  // A failed COMMIT leaves open_ set, and the destructor then rolls back.
  if (s) open_ = false;
  return s;
}

}  // namespace corvane::cloud
