#include "history/snapshot.h"

#include <ctime>

namespace history {

const char* ActionText(Action action) {
    switch (action) {
    case Action::Read:
        return "读取";
    case Action::Written:
        return "写入";
    case Action::Imported:
        return "导入";
    case Action::Exported:
        return "导出";
    case Action::Deleted:
        return "删除前";
    }
    return "?";
}

std::optional<Action> ActionOf(int stored) {
    if (stored < static_cast<int>(Action::Read) || stored > static_cast<int>(Action::Deleted))
        return std::nullopt;
    return static_cast<Action>(stored);
}

std::string LocalTimeText(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace history
