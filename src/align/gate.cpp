/*
 * Decides from a request path whether the launch gate holds a page or starts a data-only run, and
 * starts runs as background tasks.
 */
#include "align/gate.hpp"

#include "align/run.hpp"
#include "base/strings.hpp"

namespace corvane::align {

namespace {
// All gating is off unless the hold switch exists and is set and a status is attached.
bool gateOn(const AlignEnv& env) { return env.holdUI && env.holdUI->load() && env.status; }
}  // namespace

bool shouldHold(const AlignEnv& env, std::string_view path) {
  if (!gateOn(env)) return false;
  // Images and data interfaces always pass.
  if (path.starts_with("/assets/") || contains(path, "/api/")) return false;
  auto v = env.status->snapshot();
  return !v.finished || !v.ready;
}

bool shouldAlignData(const AlignEnv& env, std::string_view path) {
  if (!gateOn(env)) return false;
  // Only the classroom home, with or without its slash, can start a data run.
  if (path != "/lumora" && path != "/lumora/") return false;
  if (!env.status->snapshot().finished || !env.status->dataDue()) return false;
  return !env.sessionValue().empty();
}

bool beginDataAlign(const AlignEnv& env) {
  if (!env.status->claimDataRun()) return false;
  // The task captures env by reference, so env must outlive the task.
  env.tasks->spawn([&env] { alignDataOnly(env); });
  return true;
}

void serveAlignRetry(const AlignEnv& env, const httpd::Request& req, httpd::ResponseWriter& w) {
  if (req.method == "POST") env.tasks->spawn([&env] { alignForLaunch(env); });
  w.header().set("Content-Type", "application/json; charset=utf-8");
  w.send(200, "{\"ok\":true}");
}

}  // namespace corvane::align
