// Message boxes, questions and file choices of the program, behind one place
// that the tests can answer instead of an operator.
#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

namespace prompts {

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Information, Question, Warning, Error };
enum class Answer { Ok, Yes, No, Cancel };

struct Request {
    wxWindow* parent = nullptr; // null: no owner window
    wxString text;
    wxString caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    // For questions whose Yes destroys something (records on the unlocker,
    // the operator's unsaved rows): Enter and a stray click keep them.
    bool defaultNo = false;
};

// Shows a message box (or asks the test handler) and gives the answer.
Answer Ask(const Request& request);

// A result or failure message of a device or file operation: the
// application's title as caption, an OK button.
void Tell(const wxString& text, wxWindow* parent = nullptr);

// The view's own message box with a caption of its choosing.
Answer AskView(wxWindow* view, const wxString& text, const wxString& caption, Buttons buttons,
               Icon icon = Icon::None, bool defaultNo = false);

struct FileRequest {
    wxWindow* parent = nullptr;
    bool save = true;     // save dialog (with the overwrite question) or open dialog
    wxString initialName; // "log.txt"
    wxString filter;      // "日志文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||"
    wxString extension;   // "txt": appended to a new name typed without one (save only)
};

// The chosen full path, or an empty string when the operator cancelled.
wxString ChooseFile(const FileRequest& request);

// True while a message box, question or file dialog waits for its answer
// (things that happen meanwhile, such as a device plugged in, wait for it).
bool Showing();

// Tests answer instead of an operator; an empty handler restores the dialogs.
using AskHandler = std::function<Answer(const Request&)>;
using FileHandler = std::function<wxString(const FileRequest&)>;
void SetAskHandler(AskHandler handler);
void SetFileHandler(FileHandler handler);

} // namespace prompts
