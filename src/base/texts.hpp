#pragma once
// Every fixed text of the system: log lines, messages shown to the teacher
// and error texts. Kept together so one golden test can hold them all.
#include <string>
#include <string_view>

namespace corvane::texts {

inline constexpr std::string_view kProductName = "Corvane";
inline constexpr std::string_view kVersion = "1.4.0";
inline constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

// The classroom site the built-in pages are written against; LUMORA_UPSTREAM
// may name another.
inline constexpr std::string_view kDefaultUpstream = "https://classroom.zeltolumora.com";
// The attendance service the built-in attendance pages call; rewritten to the
// local "/lumora/chuqin" routes.
inline constexpr std::string_view kAttendanceOrigin = "https://chuqin.zeltolumora.com";

// Start-up and lifecycle log lines.
inline constexpr std::string_view kStartFailed = "启动失败: %v";
inline constexpr std::string_view kAlreadyRunning = "Corvane已在运行，打开现有窗口";
inline constexpr std::string_view kStarted = "Corvane已启动，先对齐云端 %s";
inline constexpr std::string_view kServeEnded = "本地服务结束: %v";
inline constexpr std::string_view kMissingPage = "缺少内置页面 %s: %v";

// Page serving.
inline constexpr std::string_view kPageWithdrawn = "这个板块已经从课堂里撤下。";
inline constexpr std::string_view kPageNotDownloaded = "这个板块的文件还没有下载到本机。请联网后重新打开Corvane。";
inline constexpr std::string_view kBackToHome = "返回工作台";

// Proxy.
inline constexpr std::string_view kCannotReadRequest = "无法读取请求";
inline constexpr std::string_view kCannotReachCloud = "无法连接云端";
inline constexpr std::string_view kCloudAnswerCut = "云端响应中断";
inline constexpr std::string_view kImageIncomplete = "图片没有下载完整";
inline constexpr std::string_view kRequestTooLarge = "请求内容太大";
inline constexpr std::string_view kForbidden = "禁止访问";

// Cache.
inline constexpr std::string_view kCannotSave = "无法保存";

// Desktop shell.
inline constexpr std::string_view kWebViewFailed = "WebView2 窗口没有打开，改用本机浏览器";
inline constexpr std::string_view kCannotStartBrowser = "无法启动 %s: %v";
inline constexpr std::string_view kOpenedInBrowser =
    "Corvane已在浏览器中打开。\n\n页面在本机里，词库和出勤仍会联网同步。\n请保留这个小窗口，关掉它就会退出程序。";
inline constexpr std::string_view kTriedSystemBrowser =
    "已尝试用系统浏览器打开Corvane。\n\n请保留这个小窗口，关掉它就会退出程序。如果浏览器没有出现，请先安装 Microsoft Edge 或 "
    "Chrome。";

// Errors with a number in them.
std::string status(int code);  // "状态 %d"

}  // namespace corvane::texts
