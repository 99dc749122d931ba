#include "ui/prompts/prompts.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace prompts {

namespace {

AskHandler& TheAskHandler() {
    static AskHandler handler;
    return handler;
}

FileHandler& TheFileHandler() {
    static FileHandler handler;
    return handler;
}

int g_showing = 0;

// Counts a box or file dialog as shown for as long as it is answered.
struct ShownScope {
    ShownScope() { ++g_showing; }
    ~ShownScope() { --g_showing; }
};

long StyleOf(const Request& request) {
    long style = 0;
    switch (request.buttons) {
    case Buttons::Ok:
        style |= wxOK;
        break;
    case Buttons::YesNo:
        style |= wxYES_NO;
        break;
    case Buttons::YesNoCancel:
        style |= wxYES_NO | wxCANCEL;
        break;
    }
    if (request.defaultNo && request.buttons != Buttons::Ok)
        style |= wxNO_DEFAULT;
    switch (request.icon) {
    case Icon::None:
        break;
    case Icon::Information:
        style |= wxICON_INFORMATION;
        break;
    case Icon::Question:
        style |= wxICON_QUESTION;
        break;
    case Icon::Warning:
        style |= wxICON_WARNING;
        break;
    case Icon::Error:
        style |= wxICON_ERROR;
        break;
    }
    return style;
}

// The dialogs take wx filters without the closing "||" of the stored form.
wxString WxFilter(wxString filter) {
    while (filter.EndsWith("|"))
        filter.RemoveLast();
    return filter;
}

} // namespace

Answer Ask(const Request& request) {
    const ShownScope shown;
    if (TheAskHandler())
        return TheAskHandler()(request);
    wxMessageDialog box(request.parent, request.text, request.caption, StyleOf(request));
    // The buttons speak the program's language whatever the system's locale
    // (the toolkit's own labels follow the locale: "Yes", "No" under C).
    box.SetYesNoCancelLabels(wxString::FromUTF8("是(&Y)"), wxString::FromUTF8("否(&N)"),
                             wxString::FromUTF8("取消"));
    box.SetOKLabel(wxString::FromUTF8("确定"));
    switch (box.ShowModal()) {
    case wxID_YES:
        return Answer::Yes;
    case wxID_NO:
        return Answer::No;
    case wxID_CANCEL:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

void Tell(const wxString& text, wxWindow* parent) {
    const wxString title = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Quillon");
    Ask({parent, text, title, Buttons::Ok, Icon::None});
}

Answer AskView(wxWindow* view, const wxString& text, const wxString& caption, Buttons buttons,
               Icon icon, bool defaultNo) {
    return Ask({view, text, caption, buttons, icon, defaultNo});
}

wxString ChooseFile(const FileRequest& request) {
    const ShownScope shown;
    if (TheFileHandler())
        return TheFileHandler()(request);
    // The replace question is the program's own (below), in Chinese and
    // about the name that will really be written.
    const long style = request.save ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(request.parent, wxEmptyString, wxEmptyString, request.initialName,
                        WxFilter(request.filter), style);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    wxFileName name(dialog.GetPath());
    // The extension completes only a new name typed in a save dialog: a file
    // chosen to open, or one that exists as typed, is taken as it is.
    if (request.save && !request.extension.empty() && !name.HasExt() && !name.FileExists() &&
        !wxDirExists(name.GetFullPath()))
        name.SetExt(request.extension);
    // The text is joined, not formatted: a narrow format string with Chinese
    // text goes through the C library's locale, which wx leaves at "C", and
    // that crashed the program.
    if (request.save && name.FileExists() &&
        Ask({request.parent, name.GetFullPath() + wxString::FromUTF8(" 已存在。\n要替换它吗？"),
             request.parent ? request.parent->GetLabel() : wxString(), Buttons::YesNo,
             Icon::Warning, true}) != Answer::Yes)
        return wxString();
    return name.GetFullPath();
}

bool Showing() {
    return g_showing > 0;
}

void SetAskHandler(AskHandler handler) {
    TheAskHandler() = std::move(handler);
}

void SetFileHandler(FileHandler handler) {
    TheFileHandler() = std::move(handler);
}

} // namespace prompts
