#include "app/nav_view.h"

#include "app/toolkit/gui_folder.h"
#include "app/toolkit/gui_image_strip.h"

namespace {

constexpr long kVisible = 0x10000000;
constexpr std::uint32_t kRedMask = 255; // the strip's transparent colour

} // namespace

int CGOut::OnCreate() {
    if (CGuiOutLookView::OnCreate() == -1)
        return -1;
    if (!m_wndOutlook.Create(kVisible, wxRect(), GetFolder(), 1))
        return -1;
    m_wndOutlook.SetImageList(kBitmapNavigation, 32, 0, kRedMask);
    const wxString none;
    m_wndOutlook.AddItem(kCmdConnectUnlocker, wxString::FromUTF8("连接解锁器"), 2, none);
    m_wndOutlook.AddItem(kCmdShowRecordView, wxString::FromUTF8("管理电子锁"), 6, none);
    m_wndOutlook.AddItem(kCmdShowLogView, wxString::FromUTF8("查看操作日志"), 3, none);
    m_wndOutlook.AddItem(kCmdShowContactView, wxString::FromUTF8("联系信息"), 7, none);
    m_wndOutlook.AddItem(kCmdShowHistoryView, wxString::FromUTF8("历史记录"), 8, none);
    GetFolder()->AddFolder(&m_wndOutlook, wxString::FromUTF8("系统"), -1);
    GetFolder()->SelectFolder(0);
    return 0;
}
