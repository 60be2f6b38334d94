// The classroom word banks: read by everyone, changed only with the
// teacher's login, replaced only from the revision the teacher read.
#include <set>

#include "base/strings.hpp"
#include "cloud/cloud.hpp"
#include "cloud/jsonio.hpp"
#include "cloud/texts.hpp"

namespace corvane::cloud {

namespace {

// The length limits are measured with utf8Length on the trimmed text.
constexpr size_t kMaxNameChars = 50;
constexpr size_t kMaxSideChars = 150;
constexpr size_t kMaxPairs = 3000;
constexpr size_t kMinPairs = 4;

// The id is sent as a decimal string, and stored words that fail to parse are sent as an empty
// array.
json::object bankJson(const WordBank& b) {
  boost::system::error_code ec;
  json::value words = json::parse(b.wordsJson, ec);
  if (ec) words = json::array{};
  return json::object{{"id", std::to_string(b.id)}, {"name", b.name}, {"revision", b.revision}, {"words", words}};
}

struct Checked {
  std::string error;
  json::array words;
};

// The same rules the hub applies before it sends a list, so a bank saved
// here is always playable.
Checked checkWords(const json::value* v) {
  Checked out;
  // A missing or non-array words field is reported as too few pairs.
  if (!v || !v->is_array()) {
    out.error = texts::kBankTooFew;
    return out;
  }
  const auto& arr = v->get_array();
  // The 3000 cap counts the pairs as sent, before duplicates are dropped.
  if (arr.size() > kMaxPairs) {
    out.error = texts::kBankTooMany;
    return out;
  }
  std::set<std::string> english, chinese;
  for (size_t i = 0; i < arr.size(); ++i) {
    const auto* pair = arr[i].if_array();
    std::string n = std::to_string(i + 1);
    if (!pair || pair->size() != 2 || !(*pair)[0].is_string() || !(*pair)[1].is_string()) {
      out.error = format(texts::kBankPairBad, {n});
      return out;
    }
    auto en = std::string(trimSpace(std::string_view((*pair)[0].get_string())));
    auto zh = std::string(trimSpace(std::string_view((*pair)[1].get_string())));
    if (en.empty() || zh.empty()) {
      out.error = format(texts::kBankPairBad, {n});
      return out;
    }
    if (utf8Length(en) > kMaxSideChars || utf8Length(zh) > kMaxSideChars) {
      out.error = format(texts::kBankPairTooLong, {n});
      return out;
    }
    // A repeated English word keeps its first meaning.
    if (!english.insert(asciiLower(en)).second) continue;
    chinese.insert(zh);
    out.words.push_back(json::array{json::string(en), json::string(zh)});
  }
  // At least 4 pairs must be kept and they must carry 4 distinct meanings; four words that all
  // share one meaning are refused.
  if (out.words.size() < kMinPairs || chinese.size() < kMinPairs) out.error = texts::kBankTooFew;
  return out;
}

void list(Cloud& c, httpd::ResponseWriter& w) {
  auto banks = c.store.wordBanks();
  if (!banks) return sendError(w, 500, texts::kServiceError);
  json::array out;
  for (const auto& b : *banks) out.push_back(bankJson(b));
  sendJson(w, 200, json::object{{"categories", std::move(out)}});
}

void save(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  auto body = bodyObject(req);
  if (!body) return sendError(w, 400, texts::kBadJson);
  std::string name(trimSpace(stringField(*body, "name")));
  if (name.empty()) return sendError(w, 400, texts::kBankNameRequired);
  if (utf8Length(name) > kMaxNameChars) return sendError(w, 400, texts::kBankNameTooLong);
  auto words = checkWords(body->if_contains("words"));
  if (!words.error.empty()) return sendError(w, 400, words.error);

  std::optional<int64_t> id;
  int64_t revision = 0;
  // A present, non-null id means replacing that bank and requires a revision. Without an id a new
  // bank is created and any revision is ignored.
  if (const json::value* v = body->if_contains("id"); v && !v->is_null()) {
    id = intField(*body, "id");
    // An id that intField cannot read is answered as a bank that does not exist.
    if (!id) return sendError(w, 404, texts::kBankNotFound);
    auto rev = intField(*body, "revision");
    if (!rev) return sendError(w, 400, texts::kBankRevisionMissing);
    revision = *rev;
  }
  // The checked list is stored, trimmed and without repeats, rather than the words as sent.
  auto saved = c.store.saveWordBank(id, revision, name, json::serialize(words.words));
  if (!saved) return sendError(w, 500, texts::kServiceError);
  switch (saved->outcome) {
    case BankSave::Outcome::saved:
      return sendJson(w, 200, bankJson(saved->bank));
    case BankSave::Outcome::notFound:
      return sendError(w, 404, texts::kBankNotFound);
    case BankSave::Outcome::staleRevision:
    // Both conflicts answer 409 with the bank in the way, so the page can show it before the
    // teacher saves again.
    case BankSave::Outcome::nameTaken: {
      bool stale = saved->outcome == BankSave::Outcome::staleRevision;
      json::object answer{{"error", stale ? texts::kBankStale : texts::kBankNameTaken},
                          {"current", bankJson(saved->bank)}};
      return sendJson(w, 409, answer);
    }
  }
}

void remove(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  std::string_view idText = std::string_view(req.path).substr(std::string_view("/api/categories/").size());
  // Wrapping the path text in a JSON object lets intField apply the same id rules as a body field.
  // For example "/api/categories/12" gives 12.
  json::object probe{{"id", json::string_view(idText.data(), idText.size())}};
  auto id = intField(probe, "id");
  if (!id) return sendError(w, 404, texts::kBankNotFound);
  auto gone = c.store.deleteWordBank(*id);
  if (!gone) return sendError(w, 500, texts::kServiceError);
  if (!*gone) return sendError(w, 404, texts::kBankNotFound);
  sendJson(w, 200, json::object{{"ok", true}, {"id", std::to_string(*id)}});
}

}  // namespace

void serveWordBanks(Cloud& c, httpd::Request& req, httpd::ResponseWriter& w) {
  bool collection = req.path == "/api/categories";
  if (collection && (req.method == "GET" || req.method == "HEAD")) return list(c, w);
  // A collection takes only GET, HEAD and POST, and a single bank only DELETE.
  bool change = (collection && req.method == "POST") || (!collection && req.method == "DELETE");
  if (!change) return w.send(405, "");
  // Login is checked after the method, so a wrong method answers 405 even without a login.
  if (!c.siteLogin(req)) return sendError(w, 401, texts::kNotLoggedIn);
  if (collection) return save(c, req, w);
  remove(c, req, w);
}

}  // namespace corvane::cloud
