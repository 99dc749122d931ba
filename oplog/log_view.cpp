#include "oplog/log_view.h"

#include "oplog/log_line.h"
#include "oplog/log_loader.h"
#include "oplog/oplog.h"
#include "res/icons.h"
#include "text/cp936.h"
#include "ui/prompts/prompts.h"
#include "ui/reportlist/grid_list_ctrl.h"
#include "ui/reportlist/wx_text.h"
#include "ui/reportlist/wx_values.h"
#include "ui/toolkit/form_layout.h"
#include "ui/toolkit/gui_button.h"
#include "ui/toolkit/gui_draw_layer.h"
#include "ui/toolkit/ui_text.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/stattext.h>

namespace {

namespace fs = std::filesystem;

// The level icons, in level order (image index = level).
const char* const kLevelIcons[kLogLevelCount] = {
    "log_level_note",    // 0: green and yellow i in a speech bubble
    "log_level_info",    // 1: blue i in a speech bubble
    "log_level_warning", // 2: red and yellow i in a speech bubble
    "log_level_stop",    // 3: red round sign
};
constexpr int kIconSize = 16;
// The icon column: the icon whole, with the margins the list keeps in a cell.
constexpr int kIconColumnWidth = 28;
// The bytes of the file's start that tell whether it is still the file read.
constexpr std::size_t kHeadBytes = 4096;
// How long rows are taken into the list before the window's events run.
constexpr std::chrono::milliseconds kRowsReadTurn{30};

// The list of the form: report view, single selection, border; the headings
// are clickable (no LVS_NOSORTHEADER).
constexpr StyleBits kListTemplateStyle = kLvsReport | kLvsSingleSel | kWsBorder;
constexpr StyleBits kListShowSelAlways = kLvsReport | kLvsShowSelAlways; // 9
// Grid lines, full-row selection, one-click activation, underlined hot item.
constexpr StyleBits kListExtendedStyle = 0x861;

using ui::Ui;

// A path as the file functions take it: code page 936 (the system's ANSI
// path strings) on Windows, the file-name encoding elsewhere - the form in
// which the program hands its directory to the log writer.
std::string FileSystemBytes(const wxString& path) {
#ifdef _WIN32
    std::string bytes;
    cp936::WxToCp936(path, bytes);
    return bytes;
#else
    const wxCharBuffer bytes = path.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
#endif
}

// The path as a log argument: its code page 936 bytes; a path with a
// character outside code page 936 goes in with its file-name bytes.
std::string LogArgument(const wxString& path) {
    std::string bytes;
    if (cp936::WxToCp936(path, bytes))
        return bytes;
    return FileSystemBytes(path);
}

std::optional<std::int64_t> ModificationSeconds(const std::string& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(fs::path(path), error);
    if (error)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// The first `count` bytes of the file (fewer when it is shorter).
std::optional<std::string> ReadHead(const std::string& path, std::size_t count) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return std::nullopt;
    std::string head(count, '\0');
    head.resize(std::fread(head.data(), 1, count, in));
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok ? std::optional<std::string>(std::move(head)) : std::nullopt;
}

// Copies `source` to `target`, replacing it. True only when every byte was
// read and written and the target was closed without an error.
bool CopyWholeFile(const std::string& source, const std::string& target) {
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in)
        return false;
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char block[65536];
    std::size_t got;
    while (ok && (got = std::fread(block, 1, sizeof block, in)) > 0)
        ok = std::fwrite(block, 1, got, out) == got;
    ok = ok && !std::ferror(in);
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    std::fclose(in);
    return ok;
}

// True when both names reach the same file (another spelling, a link, a
// case-insensitive file system): copying onto it would empty the log first.
bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(fs::path(a), fs::path(b), error) && !error;
}

} // namespace

CLogView::CLogView(wxWindow* parent) : wxPanel(parent, wxID_ANY), m_timer(this, LOG_REFRESH_TIMER) {
    // Dialog template: 213 x 208 dialog units.
    SetSize(DialogRect(this, 0, 0, 213, 208).GetSize());
    const wxRect clear = DialogRect(this, 7, 187, 50, 14);
    const wxRect exportRect = DialogRect(this, 61, 187, 50, 14);
    const wxRect list = DialogRect(this, 7, 7, 199, 163);
    m_btnClear =
        new CGuiButton(this, IDC_LOG_CLEAR, Ui("清空"), clear.GetPosition(), clear.GetSize());
    m_btnExport = new CGuiButton(this, IDC_LOG_EXPORT, Ui("导出"), exportRect.GetPosition(),
                                 exportRect.GetSize());
    m_listLog = new CGridListCtrl(this, IDC_LOG_LIST, &list, kListTemplateStyle);
    m_progress = new wxStaticText(this, wxID_ANY, wxString());
    m_progress->Hide();

    Bind(wxEVT_SIZE, &CLogView::OnSize, this);
    Bind(wxEVT_TIMER, &CLogView::OnTimer, this, LOG_REFRESH_TIMER);
    Bind(wxEVT_BUTTON, &CLogView::OnButton, this);
}

CLogView::~CLogView() {
    m_timer.Stop();
    // The reading thread ends before the window it hands rows to.
    m_loader.reset();
    // The list outlives this object's members (children go last): it must
    // not keep the image list it is about to lose.
    if (m_listLog)
        m_listLog->SetImageList(nullptr);
}

void CLogView::OnInitialUpdate() {
    ApplyFormBackground(this);

    for (CGuiButton* button : {m_btnClear, m_btnExport}) {
        button->SetCaption(button->GetLabel());
        button->SetStyleBorder(3);
    }

    m_imageList = std::make_unique<wxImageList>(kIconSize, kIconSize, true, 0);
    for (const char* name : kLevelIcons) {
        wxBitmap icon =
            LoadSvgIcon(name, wxSize(kIconSize, kIconSize)).GetBitmap(wxSize(kIconSize, kIconSize));
        // A missing picture must not shift the indexes of the others.
        if (!icon.IsOk())
            icon = wxBitmap(kIconSize, kIconSize);
        m_imageList->Add(icon);
    }

    m_listLog->SetImageList(m_imageList.get());
    m_listLog->ModifyStyle(0, kListShowSelAlways, 0);
    m_listLog->SetExtendedStyle(kListExtendedStyle);
    m_listLog->InsertColumn(0, wxString(), 0, kIconColumnWidth, -1);
    m_listLog->InsertColumn(1, Ui("时间"), 0, 220, -1);
    m_listLog->InsertColumn(2, Ui("内容"), 0, 900, -1);

    ReloadLog();
    m_timer.StartOnce(kLogRefreshMilliseconds);
}

void CLogView::OnSize(wxSizeEvent& event) {
    event.Skip();
    const wxSize client = GetClientSize();
    LayoutControls(client.GetWidth(), client.GetHeight());
}

// The buttons in a row 5 pixels above the bottom edge, 5 pixels from the left
// and apart; the list fills the rest with a margin of 2 pixels.
void CLogView::LayoutControls(int cx, int cy) {
    int x = 5;
    int h = 0;
    for (CGuiButton* button : {m_btnClear, m_btnExport}) {
        const wxSize size = button->GetSize();
        h = size.GetHeight();
        button->Move(x, cy - h - 5);
        button->Refresh();
        x += size.GetWidth() + 5;
    }
    const wxSize text = m_progress->GetBestSize();
    m_progress->SetSize(x + 5, cy - 5 - h + (h - text.GetHeight()) / 2, text.GetWidth(),
                        text.GetHeight());
    m_listLog->SetSize(2, 2, cx - 4, cy - h - 12);
}

void CLogView::OnButton(wxCommandEvent& event) {
    if (event.GetId() == IDC_LOG_CLEAR)
        OnClearLog();
    else if (event.GetId() == IDC_LOG_EXPORT)
        OnExportLog();
    else
        event.Skip();
}

void CLogView::OnTimer(wxTimerEvent& event) {
    if (event.GetId() == LOG_REFRESH_TIMER) {
        ReloadLog();
        m_timer.StartOnce(kLogRefreshMilliseconds);
    }
    event.Skip();
}

void CLogView::ReloadLog() {
    const std::string path = GetLogFilePath();
    // A missing file leaves the list as it is.
    const std::optional<std::int64_t> modified = ModificationSeconds(path);
    if (!modified)
        return;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(fs::path(path), error);
    if (error)
        return;
    if (!m_loader && modified == m_timeLoaded && size == m_sizeLoaded)
        return;
    const bool grew = OnlyGrew(path, size);
    // A running load of a file that only grew goes on; the file is looked at
    // again when it ends.
    if (m_loader && grew)
        return;
    m_timeLoaded = modified;
    m_sizeLoaded = size;
    StartLoad(path, grew ? m_end : 0);
}

bool CLogView::OnlyGrew(const std::string& path, std::uintmax_t size) const {
    return m_head && size >= m_sizeLoaded && ReadHead(path, m_head->size()) == m_head;
}

void CLogView::StartLoad(const std::string& path, std::uint64_t from) {
    m_loader.reset();
    m_olderShown = 0;
    if (from == 0) {
        m_listLog->DeleteRows(RS_ALL);
        m_end = 0;
        m_head = ReadHead(path, kHeadBytes);
    }
    // Called on the reading thread: only queues the hand-over.
    m_loader = std::make_unique<LogLoader>(path, from, SystemWindowTextColour(),
                                           [this] { CallAfter(&CLogView::OnRowsRead); });
    // New lines of a growing log take a moment: no progress to show.
    if (from == 0)
        ShowProgress();
    else
        m_progress->Hide();
}

void CLogView::OnRowsRead() {
    if (!m_loader)
        return;
    // Asked before taking: once finished, every batch is there to take.
    const bool finished = m_loader->Finished();
    const auto start = std::chrono::steady_clock::now();
    while (std::optional<LogLoader::Batch> batch = m_loader->TakeBatch()) {
        const int index = batch->older ? m_olderShown : m_listLog->GetRowCount(RS_ALL);
        const int added = m_listLog->AddRows(index, std::move(batch->rows));
        if (batch->older && added > 0)
            m_olderShown += added;
        // The window's own events get their turn between batches.
        if (std::chrono::steady_clock::now() - start > kRowsReadTurn) {
            CallAfter(&CLogView::OnRowsRead);
            UpdateProgress();
            return;
        }
    }
    if (!finished) {
        UpdateProgress();
        return;
    }
    const bool failed = m_loader->Failed();
    const std::uint64_t loaderEnd = m_loader->End();
    m_loader.reset();
    if (failed) {
        // Read whole again at the next change.
        m_head.reset();
        m_progress->SetLabel(Ui("读取日志失败！"));
        m_progress->Show();
        LayoutControls(GetClientSize().GetWidth(), GetClientSize().GetHeight());
        return;
    }
    m_end = loaderEnd;
    m_progress->Hide();
    // Lines written while the file was being read.
    ReloadLog();
}

void CLogView::UpdateProgress() {
    if (m_progress->IsShown())
        ShowProgress();
}

void CLogView::ShowProgress() {
    m_progress->SetLabel(Ui("正在读取日志… ") + wxString::Format("%d%%", m_loader->Percent()));
    m_progress->Show();
    LayoutControls(GetClientSize().GetWidth(), GetClientSize().GetHeight());
}

void CLogView::OnClearLog() {
    ClearLog();
    WriteLog(1, "%s", text::ToCp936("清空日志").c_str());
    ReloadLog();
}

void CLogView::OnExportLog() {
    prompts::FileRequest request;
    request.parent = this;
    request.save = true;
    request.initialName = "log.txt";
    request.filter = Ui("日志文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||");
    request.extension = "txt";
    const wxString chosen = prompts::ChooseFile(request);
    if (chosen.empty())
        return;

    WriteLog(1, text::ToCp936("导出日志列表到文件[%s]").c_str(), LogArgument(chosen).c_str());

    const std::string source = GetLogFilePath();
    const std::string target = FileSystemBytes(chosen);
    if (target == source || IsSameFile(source, target))
        return;
    if (target.empty() || !CopyWholeFile(source, target))
        prompts::Tell(Ui("导出日志失败！"), this);
}
