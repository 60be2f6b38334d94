/*
 * Keeps all of the service's data in one SQLite database reached through Db, Stmt and Transaction,
 * creating the tables at open when they are missing. Every public method takes mu_ for its whole
 * run, and the Locked helpers assume the caller already holds it, so a method can read and write
 * settings inside its own step. Sessions are stored only as the SHA-256 hex of their token,
 * together with a kind and an expiry. Word banks and the attendance document carry revision
 * numbers that a writer must match. Multi-step writes run inside a Transaction and only count once
 * commit succeeds.
 */
#include "cloud/store.hpp"

#include "base/strings.hpp"
#include "cloud/password.hpp"
#include "platform/digest.hpp"

namespace corvane::cloud {

namespace {

// IF NOT EXISTS lets an existing file be reopened with its data intact. The CHECK keeps attendance
// to the single row with id 1. The UNIQUE on name_key enforces the case-folded name rule in the
// database as well as in saveWordBank.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  expires_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS word_banks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  words TEXT NOT NULL,
  revision INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS attendance (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  data TEXT NOT NULL,
  revision INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS preclass_banks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  words TEXT NOT NULL
);
)sql";

// Holds the selected pre-class bank id as decimal text, or an empty string once no bank is left to
// select.
constexpr const char* kSelectedPreclass = "preclass.selected";

// This text is what the kind column stores and matches on, so a site token never matches an
// attendance query.
const char* kindName(SessionKind k) { return k == SessionKind::site ? "site" : "attendance"; }

// Only ASCII letters are folded, so "Fruit" and "FRUIT" collide while other characters compare as
// written.
std::string nameKey(const std::string& name) { return asciiLower(name); }

// The column order must match the "SELECT id, name, words, revision" used by every caller.
WordBank bankFrom(const Stmt& s) { return WordBank{s.integer(0), s.text(1), s.text(2), s.integer(3)}; }

// The bank of the statement's one row, if there is one.
Result<std::optional<WordBank>> bankWhere(Stmt& st) {
  // Only the first row is stepped; the queries that call this match at most one row, by id or by
  // the unique name_key.
  auto row = st.step();
  if (!row) return row.error();
  if (!*row) return std::optional<WordBank>();
  return std::optional<WordBank>(bankFrom(st));
}

}  // namespace

Result<std::unique_ptr<Store>> Store::open(const std::string& path) {
  auto db = Db::open(path);
  if (!db) return db.error();
  // A schema failure makes open fail, so no Store exists without its tables.
  if (auto s = (*db)->exec(kSchema); !s) return s.error();
  return std::unique_ptr<Store>(new Store(std::move(*db)));
}

// The caller must hold mu_; std::mutex is not recursive, so calling setting() from inside a locked
// method would deadlock.
Result<std::optional<std::string>> Store::settingLocked(const std::string& key) {
  auto st = db_->prepare("SELECT value FROM settings WHERE key = ?1");
  if (!st) return st.error();
  st->bind(1, key);
  auto row = st->step();
  if (!row) return row.error();
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(st->text(0));
}

Status Store::setSettingLocked(const std::string& key, const std::string& value) {
  // This is an upsert: the first call inserts the key and later calls replace its value.
  auto st = db_->prepare(
      "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!st) return st.error();
  return st->bind(1, key).bind(2, value).run();
}

Result<std::optional<std::string>> Store::setting(const std::string& key) {
  std::lock_guard lock(mu_);
  return settingLocked(key);
}

Status Store::setSetting(const std::string& key, const std::string& value) {
  std::lock_guard lock(mu_);
  return setSettingLocked(key, value);
}

Result<bool> Store::setSettingIfAbsent(const std::string& key, const std::string& value) {
  std::lock_guard lock(mu_);
  auto st = db_->prepare("INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO NOTHING");
  if (!st) return st.error();
  if (auto s = st->bind(1, key).bind(2, value).run(); !s) return s.error();
  // changes() counts the rows written by the last statement, which is 0 when DO NOTHING skipped an
  // existing key.
  return db_->changes() > 0;
}

Result<std::string> Store::startSession(SessionKind kind, int64_t expiresMs) {
  // The token is made before the lock is taken, so waiting on randomness never holds up other
  // callers. The raw token is returned only here, and the table keeps just its hash.
  auto token = randomToken();
  if (!token) return token.error();
  std::lock_guard lock(mu_);
  auto st = db_->prepare("INSERT INTO sessions (token_hash, kind, expires_ms) VALUES (?1, ?2, ?3)");
  if (!st) return st.error();
  if (auto s = st->bind(1, platform::sha256Hex(*token)).bind(2, kindName(kind)).bind(3, expiresMs).run(); !s)
    return s.error();
  return *token;
}

Result<std::optional<int64_t>> Store::sessionExpiry(SessionKind kind, const std::string& token, int64_t nowMs) {
  // An empty token answers none without a query.
  if (token.empty()) return std::optional<int64_t>();
  std::lock_guard lock(mu_);
  // The comparison is strict, so a session expiring at 1000 is already closed when nowMs is 1000;
  // dropExpiredSessions uses <= to match.
  auto st = db_->prepare("SELECT expires_ms FROM sessions WHERE token_hash = ?1 AND kind = ?2 AND expires_ms > ?3");
  if (!st) return st.error();
  st->bind(1, platform::sha256Hex(token)).bind(2, kindName(kind)).bind(3, nowMs);
  auto row = st->step();
  if (!row) return row.error();
  if (!*row) return std::optional<int64_t>();
  return std::optional<int64_t>(st->integer(0));
}

Status Store::endSession(SessionKind kind, const std::string& token) {
  std::lock_guard lock(mu_);
  auto st = db_->prepare("DELETE FROM sessions WHERE token_hash = ?1 AND kind = ?2");
  if (!st) return st.error();
  return st->bind(1, platform::sha256Hex(token)).bind(2, kindName(kind)).run();
}

Status Store::dropExpiredSessions(int64_t nowMs) {
  std::lock_guard lock(mu_);
  auto st = db_->prepare("DELETE FROM sessions WHERE expires_ms <= ?1");
  if (!st) return st.error();
  return st->bind(1, nowMs).run();
}

Result<std::vector<WordBank>> Store::wordBanks() {
  std::lock_guard lock(mu_);
  auto st = db_->prepare("SELECT id, name, words, revision FROM word_banks ORDER BY id");
  if (!st) return st.error();
  std::vector<WordBank> out;
  for (;;) {
    auto row = st->step();
    if (!row) return row.error();
    if (!*row) break;
    out.push_back(bankFrom(*st));
  }
  return out;
}

// A read error counts as having no banks.
bool Store::hasWordBanks() {
  auto banks = wordBanks();
  return banks && !banks->empty();
}

Result<BankSave> Store::saveWordBank(std::optional<int64_t> id, int64_t revision, const std::string& name,
                                     const std::string& wordsJson) {
  std::lock_guard lock(mu_);
  // The name check and the write share one transaction under the lock, so no other save can take
  // the name in between.
  Transaction tx(*db_);
  if (!tx.begun()) return tx.begun().error();
  // The same-name lookup is shared by both branches, for creating and for replacing.
  auto byName = db_->prepare("SELECT id, name, words, revision FROM word_banks WHERE name_key = ?1");
  if (!byName) return byName.error();
  byName->bind(1, nameKey(name));
  auto sameName = bankWhere(*byName);
  if (!sameName) return sameName.error();

  if (!id) {
    if (*sameName) return BankSave{BankSave::Outcome::nameTaken, **sameName};
    auto st = db_->prepare("INSERT INTO word_banks (name, name_key, words, revision) VALUES (?1, ?2, ?3, 1)");
    if (!st) return st.error();
    if (auto s = st->bind(1, name).bind(2, nameKey(name)).bind(3, wordsJson).run(); !s) return s.error();
    // A new bank always starts at revision 1.
    WordBank saved{db_->lastInsertId(), name, wordsJson, 1};
    if (auto s = tx.commit(); !s) return s.error();
    return BankSave{BankSave::Outcome::saved, saved};
  }

  auto byId = db_->prepare("SELECT id, name, words, revision FROM word_banks WHERE id = ?1");
  if (!byId) return byId.error();
  byId->bind(1, *id);
  auto current = bankWhere(*byId);
  if (!current) return current.error();
  if (!*current) return BankSave{BankSave::Outcome::notFound, {}};
  // The revision is checked before the name, so a stale save reports staleRevision even when its
  // name also clashes. For example, stored revision 3 against a sent 2 returns the stored bank.
  if ((*current)->revision != revision) return BankSave{BankSave::Outcome::staleRevision, **current};
  // A matching name that belongs to this same bank is allowed, so a bank can be saved under its
  // own name or a recasing of it.
  if (*sameName && (*sameName)->id != *id) return BankSave{BankSave::Outcome::nameTaken, **sameName};
  auto st = db_->prepare("UPDATE word_banks SET name = ?1, name_key = ?2, words = ?3, revision = ?4 WHERE id = ?5");
  if (!st) return st.error();
  WordBank saved{*id, name, wordsJson, revision + 1};
  if (auto s = st->bind(1, name).bind(2, nameKey(name)).bind(3, wordsJson).bind(4, saved.revision).bind(5, *id).run();
      !s)
    return s.error();
  if (auto s = tx.commit(); !s) return s.error();
  return BankSave{BankSave::Outcome::saved, saved};
}

Result<bool> Store::deleteWordBank(int64_t id) {
  std::lock_guard lock(mu_);
  auto st = db_->prepare("DELETE FROM word_banks WHERE id = ?1");
  if (!st) return st.error();
  if (auto s = st->bind(1, id).run(); !s) return s.error();
  return db_->changes() > 0;
}

Result<AttendanceDoc> Store::attendance(const std::string& defaultData) {
  std::lock_guard lock(mu_);
  auto st = db_->prepare("SELECT data, revision FROM attendance WHERE id = 1");
  if (!st) return st.error();
  auto row = st->step();
  if (!row) return row.error();
  // A store that was never written reads as the caller's default document at revision 0.
  if (!*row) return AttendanceDoc{defaultData, 0};
  return AttendanceDoc{st->text(0), st->integer(1)};
}

Result<AttendanceWrite> Store::writeAttendance(int64_t basedOn, const std::string& dataJson,
                                               const std::string& defaultData) {
  std::lock_guard lock(mu_);
  Transaction tx(*db_);
  if (!tx.begun()) return tx.begun().error();
  // Starting from the default at revision 0 means the first write must be based on 0, just as
  // attendance() reports.
  AttendanceDoc current{defaultData, 0};
  {
    auto st = db_->prepare("SELECT data, revision FROM attendance WHERE id = 1");
    if (!st) return st.error();
    auto row = st->step();
    if (!row) return row.error();
    if (*row) current = AttendanceDoc{st->text(0), st->integer(1)};
  }
  // On a mismatch nothing is written, and the current document is returned so the caller can show
  // it.
  if (current.revision != basedOn) return AttendanceWrite{true, current};
  AttendanceDoc next{dataJson, current.revision + 1};
  auto st = db_->prepare(
      "INSERT INTO attendance (id, data, revision) VALUES (1, ?1, ?2) "
      "ON CONFLICT(id) DO UPDATE SET data = excluded.data, revision = excluded.revision");
  if (!st) return st.error();
  if (auto s = st->bind(1, next.dataJson).bind(2, next.revision).run(); !s) return s.error();
  if (auto s = tx.commit(); !s) return s.error();
  return AttendanceWrite{false, next};
}

Result<PreclassState> Store::preclass() {
  std::lock_guard lock(mu_);
  PreclassState out;
  auto st = db_->prepare("SELECT id, name, words FROM preclass_banks ORDER BY id");
  if (!st) return st.error();
  for (;;) {
    auto row = st->step();
    if (!row) return row.error();
    if (!*row) break;
    out.banks.push_back(PreclassBank{st->integer(0), st->text(1), st->text(2)});
  }
  // A stored id counts as selected only when it parses and names a bank that still exists;
  // otherwise selected stays empty.
  auto sel = settingLocked(kSelectedPreclass);
  if (!sel) return sel.error();
  if (*sel) {
    auto id = parseInt64(**sel);
    for (const auto& b : out.banks)
      if (id && b.id == *id) out.selected = b.id;
  }
  return out;
}

Result<int64_t> Store::createPreclass(const std::string& name, const std::string& wordsJson) {
  std::lock_guard lock(mu_);
  Transaction tx(*db_);
  if (!tx.begun()) return tx.begun().error();
  auto st = db_->prepare("INSERT INTO preclass_banks (name, words) VALUES (?1, ?2)");
  if (!st) return st.error();
  if (auto s = st->bind(1, name).bind(2, wordsJson).run(); !s) return s.error();
  int64_t id = db_->lastInsertId();
  // Selecting the new bank happens in the same transaction as its insert.
  if (auto s = setSettingLocked(kSelectedPreclass, std::to_string(id)); !s) return s.error();
  if (auto s = tx.commit(); !s) return s.error();
  return id;
}

Result<bool> Store::updatePreclass(int64_t id, const std::string& name, const std::string& wordsJson) {
  std::lock_guard lock(mu_);
  auto st = db_->prepare("UPDATE preclass_banks SET name = ?1, words = ?2 WHERE id = ?3");
  if (!st) return st.error();
  if (auto s = st->bind(1, name).bind(2, wordsJson).bind(3, id).run(); !s) return s.error();
  return db_->changes() > 0;
}

Status Store::selectPreclass(int64_t id) {
  std::lock_guard lock(mu_);
  // The id is not checked here; preclass() ignores a selection that names no bank.
  return setSettingLocked(kSelectedPreclass, std::to_string(id));
}

Result<bool> Store::deletePreclass(int64_t id) {
  std::lock_guard lock(mu_);
  Transaction tx(*db_);
  if (!tx.begun()) return tx.begun().error();
  auto st = db_->prepare("DELETE FROM preclass_banks WHERE id = ?1");
  if (!st) return st.error();
  if (auto s = st->bind(1, id).run(); !s) return s.error();
  // Nothing was deleted, so the selection is left untouched.
  if (db_->changes() == 0) return false;
  auto sel = settingLocked(kSelectedPreclass);
  if (!sel) return sel.error();
  // An empty or unparsable setting never equals id, so deleting an unselected bank leaves the
  // selection alone.
  if (*sel && parseInt64(**sel) == id) {
    auto first = db_->prepare("SELECT id FROM preclass_banks ORDER BY id LIMIT 1");
    if (!first) return first.error();
    auto row = first->step();
    if (!row) return row.error();
    // The bank with the lowest remaining id becomes selected, or the empty string when none is
    // left.
    auto s = *row ? setSettingLocked(kSelectedPreclass, std::to_string(first->integer(0)))
                  : setSettingLocked(kSelectedPreclass, "");
    if (!s) return s.error();
  }
  if (auto s = tx.commit(); !s) return s.error();
  return true;
}

}  // namespace corvane::cloud
