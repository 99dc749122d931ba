/*
 * Builds the left-pane navigation: the view's folder gets one item column with the five items of
 * kItems, each with its caption, strip image and a "Ctrl+n" tooltip, and a chosen item posts its
 * command id to the frame.
 */
#include "app/nav_view.h"

#include "ui/toolkit/gui_folder.h"
#include "ui/toolkit/gui_image_strip.h"

namespace {

constexpr long kVisible = 0x10000000;
constexpr std::uint32_t kRedMask = 255; // the strip's transparent colour

constexpr CGOut::Item kItems[] = {
    {CGOut::kCmdConnectUnlocker, "连接解锁器", 2, '1'},
    {CGOut::kCmdShowRecordView, "管理电子锁", 6, '2'},
    {CGOut::kCmdShowLogView, "查看操作日志", 3, '3'},
    {CGOut::kCmdShowContactView, "联系信息", 7, '4'},
    {CGOut::kCmdShowHistoryView, "历史记录", 8, '5'},
};

} // namespace

std::span<const CGOut::Item> CGOut::Items() {
    return kItems;
}

int CGOut::OnCreate() {
    if (CGuiOutLookView::OnCreate() == -1)
        return -1;
    // The column is created visible inside the view's folder; a failure here, like one of the base
    // view, fails creation with -1.
    if (!m_wndOutlook.Create(kVisible, wxRect(), GetFolder(), 1))
        return -1;
    m_wndOutlook.SetImageList(kBitmapNavigation, 32, 0, kRedMask);
    for (const Item& item : kItems)
        m_wndOutlook.AddItem(item.commandId, wxString::FromUTF8(item.caption), item.image,
                             wxString::Format("Ctrl+%c", item.shortcutDigit));
    GetFolder()->AddFolder(&m_wndOutlook, wxString::FromUTF8("系统"), -1);
    GetFolder()->SelectFolder(0);
    return 0;
}
