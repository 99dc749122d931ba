// The program's one document. It holds no data; it gives the main window
// its title.
#pragma once

#include <wx/docview.h>

class CQuillonDoc : public wxDocument {
public:
    // "禾朗电子锁管理程序 <version>   ----  广东省禾朗暖通设备有限公司"
    static wxString TitleFor(const wxString& version);

    // The framework's new-document step, then the title with the
    // application's version text.
    bool OnNewDocument() override;
    // The main frame builds its own panes, so the document creates no view.
    bool OnCreate(const wxString& path, long flags) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CQuillonDoc);
};
