/*
 * Maps common errno values to short Chinese texts, and gives any other value a generic text with
 * its number.
 */
#include "tools/quillon-cli/system_error_text.h"

#include <cerrno>

namespace cli {

std::string SystemErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "没有权限";
    case ENOENT:
        return "路径不存在";
    case ENOTDIR:
        return "路径中有一段不是目录";
    case EISDIR:
        return "这是一个目录";
    case ENOSPC:
        return "磁盘空间不足";
    case EDQUOT:
        return "超出磁盘配额";
    case EROFS:
        return "文件系统只读";
    case EIO:
        return "输入输出错误";
    case ENAMETOOLONG:
        return "文件名太长";
    default:
        return "系统错误 " + std::to_string(error);
    }
}

} // namespace cli
