// The application object: start-up and the exit step.
#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/string.h>

class wxDocManager;
class InstanceLock;

class CQuillonApp : public wxApp {
public:
    CQuillonApp();
    ~CQuillonApp() override;

    // Start-up: program directory, version, log and its start line, the
    // single-instance check, settings location, document and main window.
    bool OnInit() override;
    // The exit step: the exit line, then the log is closed.
    int OnExit() override;

    // The version text of the running application ("V1.6").
    static wxString Version();

    wxString m_strAppDir;  // directory of the running program
    wxString m_strVersion; // shown in the window title

private:
    void OpenOperationLog();
    // Once, when neither the program directory nor the user data directory
    // could hold the log.
    void TellLogMissing();
    bool RefuseSecondCopy();
    void WriteExitLine();

    std::unique_ptr<InstanceLock> m_instanceLock;
    wxDocManager* m_docManager = nullptr;
    bool m_exitLineWritten = false;
    bool m_logMissing = false;
};
