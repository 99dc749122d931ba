// CGOut: the navigation view in the frame's left pane: one folder "系统"
// with the five task items. Choosing an item sends its command id to the
// frame, whose handlers connect the unlocker or replace the right-hand view.
#pragma once

#include <span>

#include "ui/toolkit/gui_out_look.h"
#include "ui/toolkit/gui_out_look_view.h"

class CGOut : public CGuiOutLookView {
public:
    // The items' commands, top to bottom.
    static constexpr int kCmdConnectUnlocker = 32784; // "连接解锁器"
    static constexpr int kCmdShowRecordView = 32786;  // "管理电子锁"
    static constexpr int kCmdShowLogView = 32787;     // "查看操作日志"
    static constexpr int kCmdShowContactView = 32790; // "联系信息"
    static constexpr int kCmdShowHistoryView = 32791; // "历史记录"
    static constexpr int kInitialWidth = 120;         // pane width at creation

    // An item of the column: its command, caption (UTF-8), image of the
    // navigation strip and the digit that chooses it with Ctrl anywhere in
    // the window.
    struct Item {
        int commandId;
        const char* caption;
        int image;
        char shortcutDigit;
    };
    static std::span<const Item> Items();

    CGOut() = default;

    CGuiOutLook m_wndOutlook; // the item column, the folder's only folder

protected:
    int OnCreate() override;
};
