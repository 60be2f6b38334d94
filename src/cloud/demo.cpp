/*
 * Seeds a store with sample word banks, one class with its attendance history, and pre-class
 * banks, checking and writing each part on its own. Word pairs are serialised as a JSON array of
 * two-string arrays, and ids are fixed strings numbered by demoId. Attendance dates come from
 * shanghaiDate, so the six lessons fall on the days just before the start day. seedDemo stops at
 * the first store error and returns one line for each part it wrote.
 */
#include "cloud/demo.hpp"

#include <chrono>
#include <cstdio>

#include "cloud/cloud.hpp"
#include "cloud/jsonio.hpp"

namespace corvane::cloud {

namespace {

using Pairs = std::vector<std::pair<const char*, const char*>>;

// For example {"cat","猫"} becomes ["cat","猫"] inside the outer array.
std::string pairsJson(const Pairs& pairs) {
  json::array a;
  for (const auto& [en, zh] : pairs) a.push_back(json::array{en, zh});
  return json::serialize(a);
}

const std::vector<std::pair<const char*, Pairs>> kBanks = {
    {"三年级上 Unit 1 水果",
     {{"apple", "苹果"},
      {"banana", "香蕉"},
      {"orange", "橙子"},
      {"pear", "梨"},
      {"grape", "葡萄"},
      {"peach", "桃子"},
      {"watermelon", "西瓜"},
      {"strawberry", "草莓"},
      {"lemon", "柠檬"},
      {"mango", "芒果"}}},
    {"Animals 动物",
     {{"cat", "猫"},
      {"dog", "狗"},
      {"bird", "鸟"},
      {"fish", "鱼"},
      {"rabbit", "兔子"},
      {"tiger", "老虎"},
      {"panda", "熊猫"},
      {"monkey", "猴子"},
      {"elephant", "大象"},
      {"lion", "狮子"},
      {"duck", "鸭子"},
      {"horse", "马"}}},
    {"Colours 颜色",
     {{"red", "红色"},
      {"blue", "蓝色"},
      {"green", "绿色"},
      {"yellow", "黄色"},
      {"purple", "紫色"},
      {"orange", "橙色"},
      {"pink", "粉色"},
      {"black", "黑色"},
      {"white", "白色"},
      {"brown", "棕色"}}},
};

const std::vector<std::pair<const char*, Pairs>> kPreclass = {
    {"今日单词 Day 1",
     {{"morning", "早上"},
      {"teacher", "老师"},
      {"classroom", "教室"},
      {"friend", "朋友"},
      {"happy", "开心的"},
      {"book", "书"}}},
    {"Weather 天气",
     {{"sunny", "晴朗的"}, {"rainy", "下雨的"}, {"windy", "有风的"}, {"cloudy", "多云的"}, {"snowy", "下雪的"}}},
};

const char* const kStudents[] = {"小明", "小红", "乐乐", "朵朵", "天天", "安安", "果果", "豆豆"};

// n is printed as twelve zero-padded digits after a fixed prefix, so n = 100 ends in
// "000000000100" and class 1 never collides with students 100 to 107.
std::string demoId(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "d3a0c1a5-0000-4000-8000-%012d", n);
  return buf;
}

std::string demoAttendance(int64_t nowMs) {
  boost::system::error_code ec;
  // Starts from the default document, so any fields besides classes and sessions keep their
  // default values.
  json::object data = json::parse(defaultAttendanceData(), ec).as_object();
  std::string classId = demoId(1);
  json::array students;
  for (int i = 0; i < 8; ++i)
    students.push_back(
        json::object{{"id", demoId(100 + i)}, {"name", kStudents[i]}, {"avatar", i}, {"archived", false}});
  data["classes"] = json::array{json::object{
      {"id", classId}, {"teacher", "王老师"}, {"name", "三年级一班 Starlight"}, {"students", std::move(students)}}};
  // Six lessons before today; the first students came to every one, so the
  // first reward tier is in reach for them.
  json::array sessions;
  for (int day = 6; day >= 1; --day) {
    json::object marks;
    // Students 0 and 1 are present every day, and the others are absent where i + day is a
    // multiple of 4. Student 2 misses days 6 and 2, and student 4 misses day 4 only, so each of
    // students 2 to 7 misses one or two lessons.
    for (int i = 0; i < 8; ++i) marks[demoId(100 + i)] = (i + day) % 4 != 0 || i < 2;
    sessions.push_back(json::object{{"classId", classId}, {"date", shanghaiDate(nowMs, -day)}, {"marks", marks}});
  }
  data["sessions"] = std::move(sessions);
  return json::serialize(data);
}

}  // namespace

std::string shanghaiDate(int64_t nowMs, int dayOffset) {
  using namespace std::chrono;
  // Adding eight hours before flooring to whole days picks the UTC+8 calendar day. For example,
  // 57,600,000 ms is 16 hours; adding 8 gives 24, which lands on day 1 rather than day 0. floor
  // also rounds instants before the epoch down.
  auto local = sys_days{} + floor<days>(milliseconds(nowMs) + hours(8)) + days(dayOffset);
  year_month_day ymd{local};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
  return buf;
}

Result<std::vector<std::string>> seedDemo(Store& store, int64_t nowMs) {
  std::vector<std::string> seeded;
  auto banks = store.wordBanks();
  if (!banks) return banks.error();
  if (banks->empty()) {
    for (const auto& [name, pairs] : kBanks) {
      auto s = store.saveWordBank(std::nullopt, 0, name, pairsJson(pairs));
      if (!s) return s.error();
    }
    seeded.push_back(std::to_string(kBanks.size()) + " 个课堂词库");
  }
  auto doc = store.attendance(defaultAttendanceData());
  if (!doc) return doc.error();
  // Revision 0 is taken to mean the attendance document was never written.
  if (doc->revision == 0) {
    auto w = store.writeAttendance(0, demoAttendance(nowMs), defaultAttendanceData());
    if (!w) return w.error();
    seeded.push_back("1 个班级和 6 次出勤");
  }
  auto pre = store.preclass();
  if (!pre) return pre.error();
  if (pre->banks.empty()) {
    std::optional<int64_t> first;
    for (const auto& [name, pairs] : kPreclass) {
      auto id = store.createPreclass(name, pairsJson(pairs));
      if (!id) return id.error();
      if (!first) first = *id;
    }
    // The first pre-class bank created becomes the selected one; first is always set here because
    // the list is not empty.
    if (auto s = store.selectPreclass(*first); !s) return s.error();
    seeded.push_back(std::to_string(kPreclass.size()) + " 个课前词库");
  }
  return seeded;
}

}  // namespace corvane::cloud
