#include "pages/embedded.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/log.hpp"
#include "base/strings.hpp"
#include "base/texts.hpp"
#include "pages/pages.hpp"
#include "pages/rewrite.hpp"

namespace corvane::pages {

namespace {

// CMake hands the compiler absolute source paths: tests/pages/<this file>.
const std::filesystem::path kSourceDir = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

// A file that cannot be opened gives an empty string, so the byte comparison fails instead of
// throwing.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Files under static/ on disk, as paths relative to the source folder.
std::set<std::string> filesOnDisk() {
  std::set<std::string> out;
  const std::filesystem::path& root = kSourceDir;
  // Each folder is paired with the one extension collected from it; other files and subfolders are
  // skipped, and a folder missing on disk adds nothing.
  for (auto [folder, ext] : {std::pair{"static/pages", ".html"}, std::pair{"static/assets", ".png"}}) {
    if (!std::filesystem::is_directory(root / folder)) continue;
    for (const auto& e : std::filesystem::directory_iterator(root / folder))
      if (e.is_regular_file() && e.path().extension() == ext)
        out.insert(std::string(folder) + "/" + e.path().filename().string());
  }
  return out;
}

}  // namespace

TEST(Embedded, missing_file_reads_as_a_file_system_error) {
  auto r = readEmbedded("static/pages/x.html");
  ASSERT_FALSE(r.ok());
  // The message takes the form "open <path>: file does not exist", the same text the missing-page
  // log line is built from below.
  EXPECT_EQ(r.error().text, "open static/pages/x.html: file does not exist");
  EXPECT_FALSE(embeddedExists("static/pages/x.html"));
  EXPECT_FALSE(embeddedExists(""));
}

TEST(Embedded, the_set_holds_exactly_the_static_files_byte_for_byte) {
  // A wrong source root fails here instead of showing up as a mismatched set.
  ASSERT_TRUE(std::filesystem::is_directory(kSourceDir / "src/pages")) << kSourceDir;
  const auto disk = filesOnDisk();
  auto paths = embeddedPaths();
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), disk);
  for (const auto& path : disk) {
    ASSERT_TRUE(embeddedExists(path)) << path;
    auto bytes = readEmbedded(path);
    ASSERT_TRUE(bytes.ok()) << path;
    EXPECT_TRUE(*bytes == slurp(kSourceDir / path)) << path;
  }
}

TEST(Embedded, loading_rewrites_every_present_page_and_logs_each_missing_route) {
  // tmpfile opens the file for update, so the log can be written, rewound and read back through
  // the same handle.
  std::FILE* logFile = std::tmpfile();
  ASSERT_NE(logFile, nullptr);
  log::redirect(logFile);
  const auto origins = rewriteOrigins(texts::kDefaultUpstream);
  PageMap pages = loadBuiltinPages(origins);
  // Flushing first puts any buffered log output in the file before it is read.
  std::fflush(logFile);
  std::rewind(logFile);
  std::string logged;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, logFile)) > 0;) logged.append(buf, n);
  log::redirect(nullptr);

  for (const auto& r : pageRoutes) {
    const std::string line =
        format(texts::kMissingPage, {r.file, "open " + std::string(r.file) + ": file does not exist"});
    size_t count = 0;
    // Every occurrence of the line is counted, searching again from one past each match.
    for (size_t at = logged.find(line); at != std::string::npos; at = logged.find(line, at + 1)) ++count;
    auto it = pages.find(r.route);
    if (embeddedExists(r.file)) {
      ASSERT_NE(it, pages.end()) << r.route;
      EXPECT_EQ(*it->second, rewriteDocument(readEmbedded(r.file).value(), true, origins)) << r.route;
      EXPECT_EQ(count, 0u) << r.route;
    } else {
      EXPECT_EQ(it, pages.end()) << r.route;
      // A file has two routes, such as a route and the same route with a trailing slash, and each
      // missing route logs the file once.
      EXPECT_EQ(count, 2u) << r.file;  // once for each of the file's two routes
    }
  }
}

TEST(Embedded, route_table_pairs_each_page_with_its_slashed_route) {
  std::set<std::string_view> routes, files;
  // Entries are read in pairs (i, i+1), so the table is expected to hold an even number of
  // entries, each plain route followed by its slashed form.
  for (size_t i = 0; i < pageRoutes.size(); i += 2) {
    EXPECT_EQ(std::string(pageRoutes[i].route) + "/", pageRoutes[i + 1].route);
    EXPECT_EQ(pageRoutes[i].file, pageRoutes[i + 1].file);
    EXPECT_TRUE(pageRoutes[i].file.starts_with("static/pages/"));
    routes.insert(pageRoutes[i].route);
    routes.insert(pageRoutes[i + 1].route);
    files.insert(pageRoutes[i].file);
  }
  // 36 distinct routes from 18 distinct files means two routes per file and none shared.
  EXPECT_EQ(routes.size(), 36u);
  EXPECT_EQ(files.size(), 18u);
}

}  // namespace corvane::pages
