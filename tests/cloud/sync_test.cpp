// The sync service: a manifest whose digests and sizes are those of the
// content answers, stat and content only for listed paths, and the host
// entry with its installer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <boost/json.hpp>
#include <fstream>

#include "base/strings.hpp"
#include "cache/manifest.hpp"
#include "cloud/installer.hpp"
#include "harness.hpp"
#include "platform/digest.hpp"
#include "platform/fs.hpp"

namespace corvane::cloudtest {
namespace {

// The path goes through queryEscape before it is put in the query string, so the server receives
// it as a single path value.
std::string statTarget(const std::string& path) { return "/lumora/desktop/stat?path=" + queryEscape(path); }
std::string contentTarget(const std::string& path) { return "/lumora/desktop/content?path=" + queryEscape(path); }

// With no installer there is no host entry. Pages are listed in publish-table order, both slash
// forms included.
TEST(Sync, manifest_digests_and_sizes_equal_the_stat_and_content_answers) {
  TestCloud c;
  auto r = c.get("/lumora/desktop/manifest");
  ASSERT_EQ(r.status, 200);
  auto m = cache::parseWorkManifest(r.body);
  ASSERT_TRUE(m) << m.error().text;
  ASSERT_TRUE(m->pages && m->assets);
  EXPECT_FALSE(m->host.has_value());

  std::vector<std::string> paths;
  for (const auto& f : *m->pages) paths.push_back(f.path);
  std::vector<std::string> want = {"/",       "/index.html",    "/?v=3d",       "/lumora/",
                                   "/lumora", "/lumora/danci/", "/lumora/danci"};
  EXPECT_EQ(paths, want);  // the page whose file is missing is not listed
  ASSERT_EQ(m->assets->size(), 2u);
  EXPECT_EQ((*m->assets)[0].path, "/assets/neon3d-figures.png");

  // For every listed file, stat must return the same path, digest and size as the manifest. The
  // digest and length recomputed from the downloaded body must match as well. Only paths under
  // /lumora/danci carry auth.
  for (const auto* list : {&*m->pages, &*m->assets}) {
    for (const auto& f : *list) {
      EXPECT_EQ(f.auth, f.path.starts_with("/lumora/danci")) << f.path;
      auto stat = cache::parseFileStat(c.get(statTarget(f.path)).body);
      ASSERT_TRUE(stat) << f.path;
      auto content = c.get(contentTarget(f.path));
      ASSERT_EQ(content.status, 200) << f.path;
      EXPECT_EQ(stat->path, f.path);
      EXPECT_EQ(stat->sha256, f.sha256) << f.path;
      EXPECT_EQ(stat->bytes, f.bytes) << f.path;
      EXPECT_EQ(platform::sha256Hex(content.body), f.sha256) << f.path;
      EXPECT_EQ(int64_t(content.body.size()), f.bytes) << f.path;
    }
  }
  // Pages that need the login are synced without it: the workbench aligns
  // before anyone logs in.
  EXPECT_EQ(c.get(contentTarget("/lumora/danci/")).body, "<!doctype html><title>hub</title>");
}

TEST(Sync, paths_outside_the_published_table_are_refused) {
  TestCloud c;
  struct Case {
    std::string target;
    int status;
  };
  // 400 is for malformed paths: not absolute, containing "..", a backslash, empty, missing, or
  // with an embedded NUL. 404 is for well-formed paths missing from the table, even files such as
  // publish.json. With a repeated path parameter the first value is used.
  std::vector<Case> cases = {
      {statTarget("/../secret.txt"), 400},
      {contentTarget("/assets/../publish.json"), 400},
      {contentTarget("/assets/..%2F..%2Fsecret.txt"), 400},
      {contentTarget("..\\secret.txt"), 400},
      {contentTarget("/assets\\neon3d-figures.png"), 400},
      {contentTarget("secret.txt"), 400},
      {contentTarget(""), 400},
      {"/lumora/desktop/content", 400},
      {contentTarget(std::string("/index.html\0x", 13)), 400},
      {contentTarget("/etc/passwd"), 404},
      {contentTarget("/publish.json"), 404},
      {contentTarget("/pages/home.html"), 404},
      {contentTarget("/secret.txt"), 404},
      {contentTarget("/api/categories"), 404},
      {statTarget("/lumora/gone/"), 404},
      {"/lumora/desktop/content?path=%2F..%2Fsecret.txt", 400},
      {"/lumora/desktop/content?path=%2Fsecret.txt&path=%2Findex.html", 404},
  };
  for (const auto& k : cases) {
    auto r = c.get(k.target);
    EXPECT_EQ(r.status, k.status) << k.target;
    // No refusal, whether 400 or 404, may carry this text.
    EXPECT_EQ(r.body.find("not for the classroom"), std::string::npos) << k.target;
  }
}

TEST(Sync, host_entry_names_the_published_installer_with_its_digest) {
  TempDir record;
  // The test installer's runs are recorded in the given file, under a folder that is removed
  // afterwards.
  auto inst = makeTestInstaller("1.4.1", (record.path / "runs.txt").string());
  ASSERT_TRUE(inst) << inst.error().text;
  TestCloud c(*inst);
  auto m = cache::parseWorkManifest(c.get("/lumora/desktop/manifest").body);
  ASSERT_TRUE(m && m->host);
  EXPECT_EQ(m->host->version, "1.4.1");
  // The URL is absolute on the test origin; stripping the origin lets the same client fetch it.
  EXPECT_EQ(m->host->url, c.origin + "/downloads/lumora-setup-1.4.1.exe");
  ASSERT_TRUE(m->host->url.starts_with(c.origin));
  auto file = c.get(m->host->url.substr(c.origin.size()));
  ASSERT_EQ(file.status, 200);
  EXPECT_EQ(platform::sha256Hex(file.body), m->host->sha256);
  EXPECT_EQ(int64_t(file.body.size()), m->host->bytes);
  // Only the published version is downloadable.
  EXPECT_EQ(c.get("/downloads/lumora-setup-1.4.0.exe").status, 404);
}

// The installer bytes are written to disk, marked executable and run through the shell. The run
// must exit 0 and append a line with its version, its own path and each argument in brackets.
TEST(Installer, test_installer_records_that_it_ran_and_its_arguments) {
  TempDir dir;
  // A record path with a quote and a blank must still be one shell word.
  auto record = dir.path / "it's here" / "runs.txt";
  std::filesystem::create_directories(record.parent_path());
  auto inst = makeTestInstaller("1.4.1", record.string());
  ASSERT_TRUE(inst);
  auto script = (dir.path / "lumora-setup.exe").string();
  ASSERT_TRUE(platform::writeAtomic(script, inst->bytes));
  ASSERT_TRUE(platform::makeExecutable(script));
  // Single quotes keep the script path and "two words" as one shell word each. The script sits
  // directly in the scratch folder, so its path has no quote.
  std::string cmd = "'" + script + "' /S 'two words'";
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << rc;
  auto text = platform::readFile(record.string());
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("version 1.4.1 ran " + script + " [/S] [two words]\n"), std::string::npos) << *text;

  // Versions with shell characters or path steps are refused.
  EXPECT_FALSE(makeTestInstaller("1.4.1; rm -rf /", record.string()));
  EXPECT_FALSE(makeTestInstaller("../1.5", record.string()));
}

}  // namespace
}  // namespace corvane::cloudtest
