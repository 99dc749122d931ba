#include "app/quillon_app.h"

#include "app/app_paths.h"
#include "app/main_frame.h"
#include "app/prompts.h"
#include "app/quillon_doc.h"
#include "app/screenshot_mode.h"
#include "oplog/oplog.h"
#include "text/cp936.h"

#include <wx/config.h>
#include <wx/strconv.h>
#include <wx/docview.h>
#include <wx/snglinst.h>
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
    OpenLog(); // without a log the program runs on
}

bool CQuillonApp::RefuseSecondCopy() {
    m_instanceChecker = std::make_unique<wxSingleInstanceChecker>();
    // On Linux the name is a lock file in the home directory: keep it hidden.
    if (!m_instanceChecker->Create(".Quillon-" + wxGetUserId()) ||
        !m_instanceChecker->IsAnotherRunning())
        return false;
    m_instanceChecker.reset();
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
    m_strAppDir = ProgramDirectory();
    m_strVersion = kVersion;
    OpenOperationLog();
    WriteLog(1, "%s", text::ToCp936("程序启动").c_str());

    if (!ScreenshotPath().empty())
        RunUnattended();

    // wx skips OnExit when OnInit fails, so the refusals run the exit step
    // themselves.
    if (RefuseSecondCopy()) {
        WriteExitLine();
        return false;
    }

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
