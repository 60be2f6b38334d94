/*
 * Tests alignment planning. It covers how paths map to resource keys and stored aliases, and how a
 * manifest's pages and assets merge with the fixed jobs, dropping unsafe paths and duplicates. It
 * also covers how jobs split into required and optional by rank, how labels are chosen, and how
 * image paths found in page bodies become extra jobs. Every function here is pure except
 * extraAssetJobs, which adds to the planned set it is given.
 */
#include "align/plan.hpp"

#include <gtest/gtest.h>

namespace corvane::align {
namespace {

// Pages are always set, even when empty, but assets only when given, so that an absent asset list
// stays distinct from an empty one.
cache::WorkManifest manifestOf(std::vector<std::string> pages, std::vector<std::string> assets = {}) {
  cache::WorkManifest m;
  m.pages.emplace();
  for (auto& p : pages) m.pages->push_back({p, false, "", 0});
  if (!assets.empty()) {
    m.assets.emplace();
    for (auto& a : assets) m.assets->push_back({a, false, "", 0});
  }
  return m;
}

std::vector<std::string> pathsOf(const std::vector<AlignJob>& jobs) {
  std::vector<std::string> out;
  for (const auto& j : jobs) out.push_back(j.path);
  return out;
}

// The three game paths share the key "game", while other game queries such as "?v=2" keep their
// own key. A trailing slash or an empty "?" is dropped under "/lumora" but kept on "/foo/" and on
// "/lumora/a.html/".
TEST(Planning, resource_keys_name_a_resource_whichever_path_asks) {
  struct Case {
    const char* path;
    const char* key;
  } cases[] = {
      {"/", "game"},
      {"/index.html", "game"},
      {"/?v=3d", "game"},
      {"/?v=2", "/?v=2"},
      {"/lumora", "/lumora"},
      {"/lumora/", "/lumora"},
      {"/lumora/chuqin/", "/lumora/chuqin"},
      {"/lumora/a.html", "/lumora/a.html"},
      {"/lumora/a.html/", "/lumora/a.html/"},
      {"/lumora/?", "/lumora"},
      {"/foo/", "/foo/"},
      {"/foo?", "/foo"},
      {"/api/categories", "/api/categories"},
      {"/api/categories?x=1", "/api/categories?x=1"},
      {"/assets/neon3d-figures.png?v=3d", "/assets/neon3d-figures.png?v=3d"},
  };
  for (const auto& c : cases) EXPECT_EQ(resourceKey(c.path), c.key) << c.path;
  EXPECT_EQ(lastSegment("/lumora/chuqin/"), "chuqin");
  EXPECT_EQ(lastSegment("/"), "");
  EXPECT_EQ(lastSegment("abc"), "abc");
}

// The game key stores under all three game paths, and a "/lumora" directory under both slash
// forms. A file name, a query, or a non-classroom path stores under itself alone.
TEST(Planning, aliases_are_the_paths_one_resource_is_stored_under) {
  EXPECT_EQ(aliasesFor("/index.html"), (std::vector<std::string>{"/", "/index.html", "/?v=3d"}));
  EXPECT_EQ(aliasesFor("/lumora/chuqin"), (std::vector<std::string>{"/lumora/chuqin", "/lumora/chuqin/"}));
  EXPECT_EQ(aliasesFor("/lumora/chuqin/"), (std::vector<std::string>{"/lumora/chuqin", "/lumora/chuqin/"}));
  EXPECT_EQ(aliasesFor("/lumora/a.html"), (std::vector<std::string>{"/lumora/a.html"}));
  EXPECT_EQ(aliasesFor("/lumora/x?y=1"), (std::vector<std::string>{"/lumora/x?y=1"}));
  EXPECT_EQ(aliasesFor("/api/categories"), (std::vector<std::string>{"/api/categories"}));
}

// Manifest jobs come first in manifest order, with "/index.html" becoming "/", and the fixed jobs
// follow. A login appends the two attendance jobs. The split orders required jobs by rank, images
// then game then categories, keeping their order within a rank.
TEST(Planning, a_manifest_merges_with_the_fixed_jobs) {
  auto m = manifestOf({"/index.html", "/lumora"});
  auto jobs = planAlignJobs(&m, false);
  std::vector<AlignJob> want = {
      {"/", "正在对齐：vivu", "manifest"},
      {"/lumora", "正在对齐课堂内容", "manifest"},
      {"/assets/neon3d-landscape.png", "正在对齐：vivu图片", "direct"},
      {"/assets/neon3d-figures.png", "正在对齐：vivu图片", "direct"},
      {"/api/categories", "正在对齐：课堂词库", "direct"},
  };
  EXPECT_EQ(jobs, want);

  auto withLogin = planAlignJobs(&m, true);
  ASSERT_EQ(withLogin.size(), 7u);
  EXPECT_EQ(withLogin[5], (AlignJob{"/lumora/chuqin/api/data", "正在对齐：出勤记录", "direct"}));
  EXPECT_EQ(withLogin[6], (AlignJob{"/lumora/chuqin/api/preclass-vocab", "正在对齐：课前词库", "direct"}));

  auto split = splitRequired(jobs);
  EXPECT_EQ(pathsOf(split.required), (std::vector<std::string>{"/assets/neon3d-landscape.png",
                                                               "/assets/neon3d-figures.png", "/", "/api/categories"}));
  EXPECT_EQ(pathsOf(split.optional), (std::vector<std::string>{"/lumora"}));
}

// "/lumora" and "/lumora/" merge to the slashed form whichever comes first. The resize keeps only
// the manifest's share of the jobs. Empty paths, desktop routes, "/chengji/" paths and ".." are
// dropped.
TEST(Planning, merging_prefers_the_trailing_slash_and_the_bare_game_path) {
  struct Case {
    std::vector<std::string> pages;
    std::vector<std::string> assets;
    std::vector<std::string> want;  // paths of the manifest's jobs, in order
  } cases[] = {
      {{"/lumora", "/lumora/"}, {}, {"/lumora/"}},
      {{"/lumora/", "/lumora"}, {}, {"/lumora/"}},
      {{"/?v=3d", "/index.html"}, {}, {"/"}},  // the fixed "/" merges in and wins
      {{"/lumora/x", "/?v=3d"}, {}, {"/lumora/x", "/"}},
      {{"/lumora/a"}, {"/assets/neon3d-figures.png?v=3d"}, {"/lumora/a", "/assets/neon3d-figures.png?v=3d"}},
      {{"", "/lumora/desktop/x", "/chengji/a", "/ok"}, {"/assets/../x.png"}, {"/ok"}},
  };
  for (const auto& c : cases) {
    auto m = manifestOf(c.pages, c.assets);
    auto jobs = planAlignJobs(&m, false);
    auto got = pathsOf(jobs);
    got.resize(c.want.size());
    EXPECT_EQ(got, c.want) << c.pages.front();
  }
  auto figures = manifestOf({"/lumora/a"}, {"/assets/neon3d-figures.png?v=3d"});
  // The six jobs are "/lumora/a", the queried figures image, the landscape image, the fixed
  // figures image, "/" and the categories.
  EXPECT_EQ(planAlignJobs(&figures, false).size(), 6u) << "the queried image and the fixed one are two jobs";
}

// Listing a fixed path moves it into the manifest's run, in manifest position and mode. Here that
// gives 5 jobs, with the landscape image second.
TEST(Planning, a_fixed_path_the_manifest_lists_keeps_the_manifest_mode) {
  auto m = manifestOf({"/lumora/"}, {"/assets/neon3d-landscape.png"});
  auto jobs = planAlignJobs(&m, false);
  ASSERT_EQ(jobs.size(), 5u);
  EXPECT_EQ(jobs[1], (AlignJob{"/assets/neon3d-landscape.png", "正在对齐：vivu图片", "manifest"}));
  EXPECT_EQ(jobs[2].path, "/assets/neon3d-figures.png");
  EXPECT_EQ(jobs[2].mode, "direct");
}

TEST(Planning, without_a_manifest_only_the_fixed_jobs_remain) {
  EXPECT_EQ(
      pathsOf(planAlignJobs(nullptr, false)),
      (std::vector<std::string>{"/assets/neon3d-landscape.png", "/assets/neon3d-figures.png", "/", "/api/categories"}));
}

// Ranks run from images under /assets (0), through the game (1), the categories (2) and data
// interfaces (3), to pages (4). Only some paths within a rank are required: the sky image is not,
// and the figures image is, query and all.
TEST(Planning, required_jobs_and_ranks) {
  struct Case {
    const char* path;
    bool required;
    int rank;
  } cases[] = {
      {"/assets/neon3d-sky.png", false, 0},
      {"/assets/neon3d-figures.png?v=3d", true, 0},
      {"/", true, 1},
      {"/index.html", true, 1},
      {"/?v=3d", true, 1},
      {"/api/categories", true, 2},
      {"/lumora/chuqin/api/data", true, 3},
      {"/api/other", false, 3},
      {"/lumora/", false, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isRequiredJob(c.path), c.required) << c.path;
    EXPECT_EQ(jobRank(c.path), c.rank) << c.path;
  }
}

// "/" and "/?v=3d" get the game label, but "/index.html" does not, so the first-matching row
// compares the exact path.
TEST(Planning, labels_take_the_first_matching_row) {
  struct Case {
    const char* path;
    const char* label;
  } cases[] = {
      {"/", "正在对齐：vivu"},
      {"/?v=3d", "正在对齐：vivu"},
      {"/index.html", "正在对齐课堂内容"},
      {"/assets/neon3d-landscape.png", "正在对齐：vivu图片"},
      {"/lumora/chuqin/api/preclass-vocab", "正在对齐：课前词库"},
      {"/lumora/chuqin/api/data", "正在对齐：出勤记录"},
      {"/api/categories", "正在对齐：课堂词库"},
      {"/assets/atlas.png", "正在对齐：图片和音效"},
      {"/lumora/chuqin/", "正在对齐：出勤大冒险"},
      {"/lumora/danci/pinxie", "正在对齐：单词游戏"},
      {"/lumora/shengdan", "正在对齐：课堂页面"},
      {"/lumora/bangdan/", "正在对齐：课堂页面"},
      {"/lumora/puding", "正在对齐课堂内容"},
  };
  for (const auto& c : cases) EXPECT_EQ(labelFor(c.path), c.label) << c.path;
}

// Discovery cuts queries, keeps the first sighting of each path, and takes the path part from full
// URLs. A nested path is cut after its first segment, and a bare "/assets/" or ".." is skipped.
// extraAssetJobs adds each new path to the set it was given, so calling it again yields nothing.
TEST(Planning, pages_add_each_safe_image_they_mention_once) {
  EXPECT_EQ(discoverAssets("url(/assets/a.png?v=2) x /assets/sub/x.png \"/assets/a.png\" /assets/ /assets/.. "
                           "https://h/assets/b-1_c.webp"),
            (std::vector<std::string>{"/assets/a.png", "/assets/sub", "/assets/b-1_c.webp"}));
  EXPECT_TRUE(safeAssetPath("/assets/a.png"));
  EXPECT_FALSE(safeAssetPath("/assets/"));
  EXPECT_FALSE(safeAssetPath("/assets/a/b.png"));
  EXPECT_FALSE(safeAssetPath("/assets/..png"));

  std::set<std::string, std::less<>> planned = {"/assets/neon3d-figures.png", "/lumora", "/lumora/"};
  std::vector<std::string> bodies = {
      "<img src=/assets/atlas.png><img src=/assets/atlas.png><img src=/assets/../x.png>",
      "<img src=/assets/atlas.png><img src=/assets/neon3d-figures.png>",
      "<img src='/assets/background.png'>",
  };
  auto jobs = extraAssetJobs(bodies, planned);
  EXPECT_EQ(jobs, (std::vector<AlignJob>{{"/assets/atlas.png", "正在对齐：图片和音效", "direct"},
                                         {"/assets/background.png", "正在对齐：图片和音效", "direct"}}));
  EXPECT_TRUE(planned.contains("/assets/atlas.png"));
  EXPECT_TRUE(extraAssetJobs(bodies, planned).empty());
}

}  // namespace
}  // namespace corvane::align
