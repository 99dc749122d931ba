/*
 * Builds the status line text from the list's origin state. The group prefix appears only for
 * Unlocker, Edited and PartlyWritten.
 */
#include "records/list_origin.h"

namespace records {

std::string ListOrigin::Describe() const {
    const std::string group = m_group ? "第 " + std::to_string(*m_group) + " 组，" : std::string();
    std::string text;
    switch (m_origin) {
    case Origin::None:
        return std::string();
    case Origin::Unlocker:
        // An unlocker copy returns without the saved suffix.
        return group + (m_whole ? "读取自解锁器" : "读取自解锁器，不完整");
    case Origin::Edited:
        text = group + "读取后已修改";
        break;
    case Origin::Imported:
        text = "导入的记录";
        break;
    case Origin::Restored:
        text = "历史记录快照 #" + std::to_string(m_snapshot);
        break;
    case Origin::Typed:
        text = "手工录入";
        break;
    case Origin::PartlyWritten:
        text = group + "写入未完成，解锁器中的记录与列表不同";
        break;
    }
    // Every other origin ends with whether it was saved to a file.
    return text + (m_saved ? "，已保存到文件" : "，未写入");
}

} // namespace records
