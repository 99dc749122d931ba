#include "app/quillon_app.h"

#include "app/app_paths.h"
#include "app/instance_lock.h"
#include "app/main_frame.h"
#include "app/wx_chinese_texts.h"
#include "ui/prompts/prompts.h"
#include "app/quillon_doc.h"
#include "app/screenshot_mode.h"
#include "history/history_keeper.h"
#include "oplog/oplog.h"
#include "settings/team_config.h"
#include "team/team_link.h"
#include "text/cp936.h"

#include <wx/config.h>
#include <wx/strconv.h>
#include <wx/docview.h>
#include <wx/utils.h>

namespace {

const char kVersion[] = "V1.6";

// A path as the C runtime's narrow file functions take it: on Windows in the
// ANSI code page (936 on the operators' PCs).
std::string NarrowPath(const wxString& path) {
#ifdef __WXMSW__
    return std::string(path.mb_str(wxCSConv(wxFONTENCODING_SYSTEM)));
#else
    return std::string(path.fn_str());
#endif
}

// The reverse of NarrowPath, for showing a path the C runtime was given.
wxString WidePath(const std::string& path) {
#ifdef __WXMSW__
    return wxString(path.c_str(), wxCSConv(wxFONTENCODING_SYSTEM));
#else
    return wxString(path.c_str(), *wxConvFileName);
#endif
}

} // namespace

CQuillonApp::CQuillonApp() {
    // Settings location, and the name of the per-user data directory that the
    // log falls back to.
    SetVendorName("Norvane-Harlo");
    SetAppName("Quillon");
}

CQuillonApp::~CQuillonApp() = default;

wxString CQuillonApp::Version() {
    if (auto* app = dynamic_cast<CQuillonApp*>(wxTheApp); app && !app->m_strVersion.empty())
        return app->m_strVersion;
    return kVersion;
}

void CQuillonApp::OpenOperationLog() {
    // An installed program cannot write beside itself: the log then goes to
    // the per-user data directory.
    const std::string programDir = NarrowPath(m_strAppDir);
    SetLogDirectory(ChooseLogDirectory(programDir, DefaultUserDataDirectory()));
    m_logMissing = OpenLog() != 0;
}

void CQuillonApp::TellLogMissing() {
    // Without a log the program runs on, but the operator must know that
    // nothing of this run is recorded.
    if (!m_logMissing)
        return;
    prompts::Ask({nullptr,
                  wxString::FromUTF8("无法创建操作日志文件：") + WidePath(GetLogFilePath()) +
                      wxString::FromUTF8("\n本次运行的操作将不会记录到日志中。"),
                  wxString::FromUTF8("警告"), prompts::Buttons::Ok, prompts::Icon::Warning});
}

bool CQuillonApp::RefuseSecondCopy() {
    m_instanceLock = std::make_unique<InstanceLock>();
    // On Linux the name is a lock file in the home directory: keep it hidden.
    if (m_instanceLock->Acquire(".Quillon-" + wxGetUserId()))
        return false;
    m_instanceLock.reset();
    prompts::Ask({nullptr,
                  wxString::FromUTF8("已经启动了一个相同的程序，不能同时运行多个相同程序，"
                                     "本程序将自动退出！"),
                  wxString::FromUTF8("提示"), prompts::Buttons::Ok, prompts::Icon::None});
    return true;
}

void CQuillonApp::WriteExitLine() {
    if (m_exitLineWritten)
        return;
    m_exitLineWritten = true;
    WriteLog(1, "%s", text::ToCp936("系统退出").c_str());
    CloseLog();
}

bool CQuillonApp::OnInit() {
    UseChineseWxTexts();
    m_strAppDir = ProgramDirectory();
    m_strVersion = kVersion;
    OpenOperationLog();
    WriteLog(1, "%s", text::ToCp936("程序启动").c_str());

    if (!ScreenshotPath().empty())
        RunUnattended();
    TellLogMissing();

    // wx skips OnExit when OnInit fails, so the refusals run the exit step
    // themselves.
    if (RefuseSecondCopy()) {
        WriteExitLine();
        return false;
    }

    // The record history; one that cannot be used is told at its first use.
    history_keeper::Open();
    // The team archive, when one is configured: what the history keeps is
    // uploaded on a worker thread.
    team::ProgramTeamLink().Start(team::ConfiguredConnInfo(), history_keeper::TheKeeper().Path());
    history_keeper::TheKeeper().OnStored([] { team::ProgramTeamLink().Notify(); });

    wxConfigBase::Get(); // per-user settings under Norvane-Harlo/Quillon; none of our own

    m_docManager = new wxDocManager;
    m_docManager->SetMaxDocsOpen(1);
    new wxDocTemplate(m_docManager, "Outloo", wxEmptyString, wxEmptyString, wxEmptyString,
                      "Quillon.Document", "Outloo Document", CLASSINFO(CQuillonDoc), nullptr);
    wxDocument* document = m_docManager->CreateDocument(wxEmptyString, wxDOC_NEW);
    if (document == nullptr) {
        WriteExitLine();
        return false;
    }

    auto* frame = new CMainFrame(m_strAppDir);
    frame->SetDocumentTitle(document->GetTitle());
    SetTopWindow(frame);
    frame->ShowMaximized();
    return true;
}

int CQuillonApp::OnExit() {
    WriteExitLine();
    delete m_docManager;
    m_docManager = nullptr;
    return wxApp::OnExit();
}
