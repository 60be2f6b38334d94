/*
 * Tests AlignStatus, the shared progress record of an align run, through its AlignView snapshot
 * and statusJSON. Cases cover step capping, the decision table finish applies to offline, partial
 * and ready, the hostNewer comparison, start resetting the view, and JSON escaping. They also
 * cover the once-only claim of a due data run, including eight threads racing for it.
 */
#include "align/status.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace corvane::align {
namespace {

// Builds a host update record with the given version; only the version matters to these tests.
HostRef hostOf(const char* version) {
  return std::make_shared<const cache::HostUpdate>(cache::HostUpdate{version, "https://h/setup.exe", "", 1});
}

TEST(AlignStatus, a_new_status_reads_empty_with_all_flags_false) {
  AlignStatus s;
  EXPECT_EQ(statusJSON(s.snapshot()),
            R"({"phase":"","done":0,"total":0,"label":"","message":"","offline":false,"finished":false,)"
            R"("partial":false,"ready":false,"hostNewer":false})");
}

// Before start, steps stop at the total of 3. After start, with no total, they count freely to 5.
// addTotal(2) then gives a total of 2, and the next step is held at 2.
TEST(AlignStatus, steps_stop_at_the_total_while_there_is_one) {
  AlignStatus s;
  s.setTotal(3);
  for (int i = 0; i < 5; ++i) s.step();
  EXPECT_EQ(s.snapshot().done, 3);
  s.start("x");
  for (int i = 0; i < 5; ++i) s.step();
  EXPECT_EQ(s.snapshot().done, 5);
  s.addTotal(2);
  s.step();
  EXPECT_EQ(s.snapshot().done, 2);
}

// Offline always shows 1 of 1. Not ready keeps done of total, sets partial, and uses a default
// message when none is given. Ready and not partial lifts done to the total, so 0 of 0 becomes 1
// of 1.
TEST(AlignStatus, finish_follows_its_decision_table) {
  struct Case {
    const char* name;
    int64_t total, done;
    bool offline, partial, ready;
    std::string message;
    AlignView want;
  } cases[] = {
      {"offline, ready",
       10,
       4,
       true,
       false,
       true,
       "m",
       {"offline", 1, 1, "这次没能连上云端", "m", true, true, false, true, false}},
      {"offline, not ready",
       10,
       4,
       true,
       false,
       false,
       "m",
       {"offline", 1, 1, "这次没能连上云端", "m", true, true, true, false, false}},
      {"online, not ready, no message",
       10,
       4,
       false,
       false,
       false,
       "",
       {"ready", 4, 10, "云端对齐没有完成", "vivu的画面还没有保存到本机，先不要进入课堂。", false, true, true, false,
        false}},
      {"online, not ready, message",
       10,
       4,
       false,
       true,
       false,
       "m",
       {"ready", 4, 10, "云端对齐没有完成", "m", false, true, true, false, false}},
      {"online, ready, partial",
       10,
       9,
       false,
       true,
       true,
       "m",
       {"ready", 9, 10, "还有几项没有对齐", "m", false, true, true, true, false}},
      {"online, ready, whole",
       10,
       4,
       false,
       false,
       true,
       "",
       {"ready", 10, 10, "课堂内容已经对齐", "", false, true, false, true, false}},
      {"online, ready, whole, no jobs",
       0,
       0,
       false,
       false,
       true,
       "",
       {"ready", 1, 1, "课堂内容已经对齐", "", false, true, false, true, false}},
  };
  for (const auto& c : cases) {
    AlignStatus s;
    s.start("正在与云端对齐…");
    s.setTotal(c.total);
    for (int64_t i = 0; i < c.done; ++i) s.step();
    s.finish(c.offline, c.partial, c.ready, c.message, nullptr);
    EXPECT_EQ(s.snapshot(), c.want) << c.name << ": " << statusJSON(s.snapshot());
  }
}

TEST(AlignStatus, a_host_is_newer_only_past_the_running_version) {
  struct Case {
    HostRef host;
    bool newer;
  } cases[] = {{nullptr, false}, {hostOf("1.4.0"), false}, {hostOf("1.4.1"), true}, {hostOf("1.3.9"), false}};
  for (const auto& c : cases) {
    AlignStatus s;
    s.finish(false, false, true, "", c.host);
    EXPECT_EQ(s.snapshot().hostNewer, c.newer) << (c.host ? c.host->version : "none");
    EXPECT_EQ(s.host(), c.host);
  }
}

// start wipes the counters, flags, message and host of the last finish, leaving only phase running
// and the new label.
TEST(AlignStatus, start_clears_the_last_result_and_the_host) {
  AlignStatus s;
  s.setTotal(4);
  s.step();
  s.finish(true, true, false, "old", hostOf("9"));
  s.start("正在对齐：vivu");
  AlignView want;
  want.phase = "running";
  want.label = "正在对齐：vivu";
  EXPECT_EQ(s.snapshot(), want);
  EXPECT_EQ(s.host(), nullptr);
}

// jsonEscape escapes quotes, backslashes and line feeds and drops carriage returns. It leaves
// tabs, angle brackets and non-ASCII text as they are. statusJSON prints a negative counter
// unchanged.
TEST(AlignStatus, json_escapes_quote_backslash_and_line_feed_and_drops_carriage_returns) {
  EXPECT_EQ(jsonEscape("a\"b\\c\nd\re\t</x>课"), "a\\\"b\\\\c\\nde\t</x>课");
  AlignView v;
  v.phase = "ready";
  v.done = -2;
  v.total = 12;
  v.label = "正在对齐：单词游戏";
  v.message = "say \"hi\"\r\n";
  v.finished = v.ready = v.hostNewer = true;
  EXPECT_EQ(statusJSON(v), R"({"phase":"ready","done":-2,"total":12,"label":"正在对齐：单词游戏",)"
                           R"("message":"say \"hi\"\n","offline":false,"finished":true,"partial":false,)"
                           R"("ready":true,"hostNewer":true})");
}

// claimDataRun succeeds only after markDataDue, and only once. The claim clears the due flag and
// sets the view to running with the default label and zero counters, keeping the host from the
// previous finish.
TEST(AlignStatus, a_due_data_run_is_claimed_once_and_resets_the_view_for_it) {
  AlignStatus s;
  s.setTotal(5);
  for (int i = 0; i < 5; ++i) s.step();
  s.finish(false, true, true, "m", hostOf("2.0"));
  EXPECT_FALSE(s.claimDataRun()) << "nothing is due before a login";
  s.markDataDue();
  ASSERT_TRUE(s.claimDataRun());
  EXPECT_FALSE(s.dataDue());
  AlignView want{"running", 0, 0, "正在与云端对齐…", "", false, false, false, true, false};
  EXPECT_EQ(s.snapshot(), want) << "ready stays until the run's own start";
  EXPECT_NE(s.host(), nullptr);
  EXPECT_FALSE(s.claimDataRun());
}

// Eight threads spin on go so their claims start together; in each of the 20 rounds exactly one
// claim must win.
TEST(AlignStatus, of_many_simultaneous_claims_one_wins) {
  for (int round = 0; round < 20; ++round) {
    AlignStatus s;
    s.finish(false, false, true, "", nullptr);
    s.markDataDue();
    std::atomic<int> wins{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        if (s.claimDataRun()) ++wins;
      });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(wins.load(), 1);
  }
}

}  // namespace
}  // namespace corvane::align
