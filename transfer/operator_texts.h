// What the operator and the operation log are told about the unlocker's
// work, in UTF-8, the same in the program and in quillon-cli. The log lines
// go into the log in code page 936.
#pragma once

namespace transfer {

inline constexpr char kConnectFailedText[] = "连接解锁器失败，请检查USB线是否接好！";
inline constexpr char kReadFailedText[] = "读取失败!";
// Why a device operation failed at once: no port open (never connected, or
// the unlocker's port went away).
inline constexpr char kNotConnectedText[] = "解锁器未连接，请检查USB线是否接好！";
inline constexpr char kOutOfMemoryText[] = "内存不足!";
inline constexpr char kReplyTooLargeText[] = "解锁器的应答超过 64 MB，无法读取。";
// printf form: the group number, the count of unreadable lines.
inline constexpr char kUnreadableLinesText[] =
    "第 %d 组中有 %d 行记录无法识别，未显示在列表中。\n"
    "列表不是该分组的完整副本：写入解锁器会使这些记录丢失！";

inline constexpr char kWriteSucceededText[] = "写入解锁器成功！";
inline constexpr char kWriteFailedText[] = "写入解锁器失败，请检查USB线，并重试！";
// The operator stopped the write (取消): no fault of the cable or the unlocker.
inline constexpr char kWriteCancelledText[] = "写入已由操作员停止。";

inline constexpr char kGroupDeletedText[] = "分组已删除！";
inline constexpr char kGroupDeleteFailedText[] = "删除分组失败！";
inline constexpr char kAllGroupsDeletedText[] = "分组已全部删除！";
inline constexpr char kAllGroupsDeleteFailedText[] = "删除所有分组时发生错误！";

inline constexpr char kWriteLogLine[] = "写入电子锁信息到解锁器";

} // namespace transfer
