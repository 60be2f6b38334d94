/*
 * Tests the on-disk cache: Catalog::load opens a folder and its manifest.json, read returns the
 * bytes stored under a key, storeCache writes one file per key under files/, and saveManifest
 * writes a manifest and swaps it for the one held. Each test works in its own mkdtemp folder,
 * which is removed afterwards. One test uses the write fault hook to make the rename step fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/texts.hpp"
#include "cache/catalog.hpp"
#include "platform/fs.hpp"

namespace corvane::cache {

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "corvane-cache-XXXXXX").string();
    // mkdtemp fills in the XXXXXX and creates the folder.
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string path() const { return path_; }
  std::string sub(const std::string& rel) const { return (fs::path(path_) / rel).string(); }

 private:
  std::string path_;
};

// Writes raw bytes and creates the parent folders, for planting files the catalog did not make.
void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> listFolder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

WorkManifest sampleManifest(std::string firstPage) {
  WorkManifest m;
  m.pages = std::vector<ManifestFile>{{.path = std::move(firstPage), .auth = true, .sha256 = "ab", .bytes = 3}};
  return m;
}

}  // namespace

TEST(Catalog, read_finds_stored_bytes_and_nothing_for_empty_missing_or_refused_keys) {
  TempDir tmp;
  auto cat = Catalog::load(tmp.path());
  ASSERT_TRUE(storeCache(tmp.path(), "/api/categories", "[1]").ok());
  // An empty file stored under a key reads as absent.
  writeFile(cacheFile(tmp.path(), "/empty"), "");

  EXPECT_EQ(cat->read("/api/categories"), "[1]");
  EXPECT_EQ(cat->read("/empty"), std::nullopt);
  EXPECT_EQ(cat->read("/missing"), std::nullopt);
  // A key containing .. is refused even when it would resolve to a key that is stored.
  EXPECT_EQ(cat->read("/a/../api/categories"), std::nullopt);
  // A catalog with an empty folder path finds nothing.
  EXPECT_EQ(Catalog::load("")->read("/api/categories"), std::nullopt);
}

TEST(Catalog, load_without_a_readable_manifest_has_no_manifest) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> setup;
  } cases[] = {
      {"no file", [](const TempDir&) {}},
      {"only an opening brace", [](const TempDir& t) { writeFile(t.sub("manifest.json"), "{"); }},
      {"a folder in its place", [](const TempDir& t) { fs::create_directories(t.sub("manifest.json")); }},
      {"a wrong-typed member", [](const TempDir& t) { writeFile(t.sub("manifest.json"), R"({"pages":"x"})"); }},
      {"a bare null", [](const TempDir& t) { writeFile(t.sub("manifest.json"), "null"); }},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    c.setup(tmp);
    auto cat = Catalog::load(tmp.path());
    // The folder is kept even when the manifest cannot be read.
    EXPECT_EQ(cat->dir(), tmp.path()) << c.what;
    EXPECT_EQ(cat->manifest(), nullptr) << c.what;
  }
  EXPECT_EQ(Catalog::load("")->manifest(), nullptr);
}

TEST(Catalog, load_reads_a_saved_manifest_back) {
  TempDir tmp;
  // The unknown member is ignored, and members missing from a page entry read as empty and zero.
  writeFile(tmp.sub("manifest.json"), R"({"pages":[{"path":"/lumora/","auth":true}],"later":1})");
  auto m = Catalog::load(tmp.path())->manifest();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->pages.has_value());
  EXPECT_EQ(*m->pages, (std::vector<ManifestFile>{{.path = "/lumora/", .auth = true, .sha256 = "", .bytes = 0}}));
  // Top-level lists that are absent stay nullopt rather than becoming empty.
  EXPECT_FALSE(m->assets.has_value());
  EXPECT_FALSE(m->host.has_value());
}

TEST(StoreCache, replaces_the_file_whole_and_leaves_no_temporary_file) {
  TempDir tmp;
  ASSERT_TRUE(storeCache(tmp.path(), "/lumora/", "old bytes").ok());
  ASSERT_TRUE(storeCache(tmp.path(), "/lumora/", "new").ok());
  // The key /lumora/ maps to the file lumora__slash, and the second store leaves only that file.
  EXPECT_EQ(listFolder(tmp.sub("files")), std::vector<std::string>{"lumora__slash"});
  EXPECT_EQ(Catalog::load(tmp.path())->read("/lumora/"), "new");
  struct stat st{};
  ASSERT_EQ(::stat(tmp.sub("files/lumora__slash").c_str(), &st), 0);
  // Stored files are readable and writable by the owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(StoreCache, refuses_empty_bytes_folder_or_nameless_key_and_writes_nothing) {
  struct Case {
    const char* what;
    bool withDir;
    const char* key;
    const char* bytes;
  } cases[] = {
      {"empty bytes", true, "/lumora/", ""},
      {"empty folder", false, "/lumora/", "x"},
      {"nameless key", true, "/a\\b", "x"},
      {"key with ..", true, "/a/../b", "x"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    // Each refusal returns kCannotSave and leaves the temporary folder empty.
    auto s = storeCache(c.withDir ? tmp.path() : "", c.key, c.bytes);
    ASSERT_FALSE(s.ok()) << c.what;
    EXPECT_EQ(s.error().text, texts::kCannotSave) << c.what;
    EXPECT_TRUE(listFolder(tmp.path()).empty()) << c.what;
  }
}

TEST(SaveManifest, creates_the_folder_and_swaps_in_the_record_it_wrote) {
  TempDir tmp;
  std::string dir = tmp.sub("config/cache");
  auto cat = Catalog::load(dir);
  ASSERT_TRUE(cat->saveManifest(sampleManifest("/one")).ok());

  struct stat st{};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  // The missing config and cache folders are created, the last one with mode 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(listFolder(dir), std::vector<std::string>{"manifest.json"});

  // The shared pointer taken here must survive the next save unchanged.
  auto held = cat->manifest();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(*held, sampleManifest("/one"));
  ASSERT_TRUE(cat->saveManifest(sampleManifest("/two")).ok());
  // A reader that took the old record keeps it whole.
  EXPECT_EQ(*held, sampleManifest("/one"));
  EXPECT_EQ(*cat->manifest(), sampleManifest("/two"));
  EXPECT_EQ(*Catalog::load(dir)->manifest(), sampleManifest("/two"));
}

TEST(SaveManifest, keeps_the_old_record_when_the_write_fails) {
  TempDir tmp;
  auto cat = Catalog::load(tmp.path());
  ASSERT_TRUE(cat->saveManifest(sampleManifest("/one")).ok());
  // The hook fails the step named rename and lets every other step pass.
  platform::setWriteFaultHook([](std::string_view step, const std::string&) -> Status {
    if (step == "rename") return Error{"rename refused"};
    return {};
  });
  auto s = cat->saveManifest(sampleManifest("/two"));
  // The hook is cleared at once so later writes are not affected.
  platform::setWriteFaultHook(nullptr);

  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().text, "rename refused");
  // The held manifest and the one on disk both stay the first record.
  EXPECT_EQ(*cat->manifest(), sampleManifest("/one"));
  EXPECT_EQ(*Catalog::load(tmp.path())->manifest(), sampleManifest("/one"));
}

TEST(SaveManifest, fails_without_a_cache_folder) {
  auto cat = Catalog::load("");
  // With no folder the save fails, and no manifest is held afterwards.
  EXPECT_FALSE(cat->saveManifest(sampleManifest("/one")).ok());
  EXPECT_EQ(cat->manifest(), nullptr);
}

}  // namespace corvane::cache
