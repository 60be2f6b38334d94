#pragma once
// The fixed texts of the cloud alignment: progress labels, verdicts shown to
// the teacher, the job log line and the errors of the sync client and the
// resource sync. "状态 %d" is shared with the rest and lives in base/texts.hpp.
#include <string>
#include <string_view>

namespace corvane::align::texts {

// Status phases.
inline constexpr std::string_view kPhaseRunning = "running";
inline constexpr std::string_view kPhaseReady = "ready";
inline constexpr std::string_view kPhaseOffline = "offline";

// Headlines.
inline constexpr std::string_view kAligning = "正在与云端对齐…";
inline constexpr std::string_view kLabelOffline = "这次没能连上云端";
inline constexpr std::string_view kLabelIncomplete = "云端对齐没有完成";
inline constexpr std::string_view kLabelPartial = "还有几项没有对齐";
inline constexpr std::string_view kLabelAligned = "课堂内容已经对齐";

// Messages.
inline constexpr std::string_view kMsgNotSaved = "vivu的画面还没有保存到本机，先不要进入课堂。";
inline constexpr std::string_view kMsgOfflineReady = "这次没能连上云端，将使用本机上一次保存的课堂内容。";
inline constexpr std::string_view kMsgOfflineNotReady =
    "这次没能连上云端，课堂内容还不齐。请联网后再打开，先不要进入课堂。";
inline constexpr std::string_view kMsgLaunchNotReady = "vivu的画面或课堂数据还没有到本机，先不要进入课堂。";
inline constexpr std::string_view kMsgLaunchSomeFailed = "有几项没有对齐成功。必需的画面已经在本机，其余仍用已有内容。";
inline constexpr std::string_view kMsgDataSomeFailed = "出勤或词库有几项没有对齐成功，这些仍用本机已有内容。";
inline constexpr std::string_view kMsgDataNotReady = "出勤或词库还没有到本机，先不要进入课堂。";

// Job labels.
inline constexpr std::string_view kLabelGame = "正在对齐：vivu";
inline constexpr std::string_view kLabelGameImages = "正在对齐：vivu图片";
inline constexpr std::string_view kLabelPreclass = "正在对齐：课前词库";
inline constexpr std::string_view kLabelAttendanceData = "正在对齐：出勤记录";
inline constexpr std::string_view kLabelCategories = "正在对齐：课堂词库";
inline constexpr std::string_view kLabelAssets = "正在对齐：图片和音效";
inline constexpr std::string_view kLabelAttendance = "正在对齐：出勤大冒险";
inline constexpr std::string_view kLabelWordGames = "正在对齐：单词游戏";
inline constexpr std::string_view kLabelClassPages = "正在对齐：课堂页面";
inline constexpr std::string_view kLabelOther = "正在对齐课堂内容";

// The one log line of the alignment: a failed job, its path and error.
inline constexpr std::string_view kJobFailed = "未能对齐 %s：%v";

// Errors.
inline constexpr std::string_view kNoPages = "清单里没有页面";
inline constexpr std::string_view kNoDigest = "缺少校验";
inline constexpr std::string_view kPathRefused = "路径不允许";
inline constexpr std::string_view kDigestMismatch = "下载内容和校验不一致";
inline constexpr std::string_view kIncomplete = "下载到的不是完整图片或页面";
inline constexpr std::string_view kDownloadFailed = "下载失败";
inline constexpr std::string_view kSkip = "skip";

std::string manifestStatus(int code);  // "清单状态 %d"
std::string contentStatus(int code);   // "内容状态 %d"

}  // namespace corvane::align::texts
