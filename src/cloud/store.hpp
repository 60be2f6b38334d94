#pragma once
// Everything the stand-in keeps: settings (password hashes), login sessions,
// the classroom word banks, the attendance store and the pre-class word
// banks. One SQLite file; one lock, so each operation's check and write are
// a single step.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cloud/db.hpp"

namespace corvane::cloud {

// The classroom site's teacher login and the attendance service's own login
// are separate: a token of one never opens the other.
enum class SessionKind { site, attendance };

struct WordBank {
  int64_t id = 0;
  std::string name;
  std::string wordsJson;  // [[english, chinese], ...]
  int64_t revision = 0;
};

struct BankSave {
  enum class Outcome { saved, notFound, staleRevision, nameTaken };
  Outcome outcome = Outcome::saved;
  // saved: the bank as stored; staleRevision and nameTaken: the bank in the way.
  WordBank bank;
};

struct AttendanceDoc {
  std::string dataJson;
  int64_t revision = 0;  // 0 for a store never written
};

struct AttendanceWrite {
  bool conflict = false;
  AttendanceDoc doc;  // the stored document, or on conflict the current one
};

struct PreclassBank {
  int64_t id = 0;
  std::string name;
  std::string wordsJson;
};

struct PreclassState {
  std::vector<PreclassBank> banks;
  std::optional<int64_t> selected;
};

class Store {
 public:
  static Result<std::unique_ptr<Store>> open(const std::string& path);

  Result<std::optional<std::string>> setting(const std::string& key);
  Status setSetting(const std::string& key, const std::string& value);
  // False, leaving the old value, when the key is already set.
  Result<bool> setSettingIfAbsent(const std::string& key, const std::string& value);

  // A new random token whose hash is kept with its expiry.
  Result<std::string> startSession(SessionKind kind, int64_t expiresMs);
  // The expiry of a session that is still open at nowMs; none otherwise.
  Result<std::optional<int64_t>> sessionExpiry(SessionKind kind, const std::string& token, int64_t nowMs);
  Status endSession(SessionKind kind, const std::string& token);
  Status dropExpiredSessions(int64_t nowMs);

  Result<std::vector<WordBank>> wordBanks();
  // A new bank when id is none; otherwise replaces bank id when revision is
  // its current one. Names are unique without regard to ASCII case.
  Result<BankSave> saveWordBank(std::optional<int64_t> id, int64_t revision, const std::string& name,
                                const std::string& wordsJson);
  Result<bool> deleteWordBank(int64_t id);  // false when there was none
  bool hasWordBanks();

  Result<AttendanceDoc> attendance(const std::string& defaultData);
  // Stores data as revision basedOn+1 when basedOn is the current revision.
  Result<AttendanceWrite> writeAttendance(int64_t basedOn, const std::string& dataJson, const std::string& defaultData);

  Result<PreclassState> preclass();
  // The new bank becomes the selected one.
  Result<int64_t> createPreclass(const std::string& name, const std::string& wordsJson);
  Result<bool> updatePreclass(int64_t id, const std::string& name, const std::string& wordsJson);
  Status selectPreclass(int64_t id);
  // Deleting the selected bank selects the first one left, or none.
  Result<bool> deletePreclass(int64_t id);

 private:
  explicit Store(std::unique_ptr<Db> db) : db_(std::move(db)) {}
  Result<std::optional<std::string>> settingLocked(const std::string& key);
  Status setSettingLocked(const std::string& key, const std::string& value);

  std::mutex mu_;
  std::unique_ptr<Db> db_;
};

}  // namespace corvane::cloud
