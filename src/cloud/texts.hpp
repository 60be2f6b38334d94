/*
 * Fixed Chinese texts used as the error messages in JSON and plain answers, plus the lines printed
 * at start. Each text is a string_view constant that handlers pass straight to sendError or
 * plainError.
 */
#pragma once
// The stand-in's own fixed texts: the error texts its JSON answers carry and
// the lines it prints at start.
#include <string_view>

namespace corvane::cloud::texts {

// Classroom site and word banks.
inline constexpr std::string_view kNotLoggedIn = "请先登录";
inline constexpr std::string_view kBadJson = "请求内容不是有效的 JSON";
inline constexpr std::string_view kBankNameRequired = "请先填写词库名称。";
inline constexpr std::string_view kBankNameTooLong = "词库名称请不超过 50 字。";
// The %d in this text and the next is filled by format with the 1-based number of the pair that
// failed.
inline constexpr std::string_view kBankPairBad = "第 %d 组格式不正确";
inline constexpr std::string_view kBankPairTooLong = "第 %d 组过长，每项请不超过 150 字";
// The counts in the word-bank texts match the limits that wordbanks.cpp checks: 50, 150, 3000 and
// 4.
inline constexpr std::string_view kBankTooFew = "请至少提供 4 个英文单词及 4 个不同的中文词义。";
inline constexpr std::string_view kBankTooMany = "词表最多 3000 组。";
inline constexpr std::string_view kBankRevisionMissing = "缺少词库版本号";
inline constexpr std::string_view kBankNotFound = "词库不存在或已被删除";
inline constexpr std::string_view kBankStale = "词库已被其他老师修改，请刷新后再保存。";
inline constexpr std::string_view kBankNameTaken = "已有同名词库，请先选中它再保存。";

// Sync service and downloads.
inline constexpr std::string_view kPathRefused = "路径不允许";
inline constexpr std::string_view kNotPublished = "没有发布这个文件";

// Attendance service.
inline constexpr std::string_view kMustSetup = "请先设置老师密码";
inline constexpr std::string_view kLoginFirst = "请先登录老师后台";
inline constexpr std::string_view kWrongPassword = "密码不正确";
inline constexpr std::string_view kAlreadySetUp = "老师密码已经设置过，请直接登录";
inline constexpr std::string_view kPasswordTooShort = "密码至少需要 6 位";
inline constexpr std::string_view kNotOffered = "此操作未开放";
// Used by the router for any request whose body was too large, answered with status 413.
inline constexpr std::string_view kDataTooLarge = "数据量过大，请联系管理员";
inline constexpr std::string_view kDataConflict = "数据已在其他设备更新，请刷新后重新核对";
inline constexpr std::string_view kDataMissing = "缺少 data 或 revision";
inline constexpr std::string_view kPreclassNameRequired = "请填写词库名称";
inline constexpr std::string_view kPreclassNameTooLong = "词库名称请不超过 40 字";
inline constexpr std::string_view kPreclassTooMany = "每个课前词库最多 80 组";
inline constexpr std::string_view kPreclassWordsBad = "词表格式不正确";
inline constexpr std::string_view kPreclassNotFound = "课前词库不存在或已被删除";

// The text for any store failure, answered with status 500.
inline constexpr std::string_view kServiceError = "服务暂时出错，请稍后重试";

}  // namespace corvane::cloud::texts
