/*
 * The environment variable switches the mode on, RunUnattended replaces the prompt handler and the
 * wx assertion handler, and SaveWindowImage writes the window's screen area to a file.
 */
#include "app/screenshot_mode.h"

#include "ui/prompts/prompts.h"

#include <cstdio>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

wxString ScreenshotPath() {
    wxString path;
    // When the variable is unset, wxGetEnv leaves the string empty, which callers read as the mode
    // being off.
    wxGetEnv("QUILLON_SCREENSHOT", &path);
    return path;
}

namespace {

void AnswerOkBoxesAutomatically() {
    prompts::SetAskHandler([](const prompts::Request& request) {
        if (request.buttons == prompts::Buttons::Ok) {
            std::fprintf(stderr, "Quillon: %s: %s\n", request.caption.utf8_str().data(),
                         request.text.utf8_str().data());
            return prompts::Answer::Ok;
        }
        // A question: the real dialog, asked without this handler.
        prompts::SetAskHandler({});
        const prompts::Answer answer = prompts::Ask(request);
        // The handler is put back only after the real dialog returns, so later OK boxes again
        // answer themselves.
        AnswerOkBoxesAutomatically();
        return answer;
    });
}

void PrintAssertion(const wxString& file, int line, const wxString& function,
                    const wxString& condition, const wxString& message) {
    std::fprintf(stderr, "Quillon: assertion %s failed in %s (%s:%d): %s\n",
                 condition.utf8_str().data(), function.utf8_str().data(), file.utf8_str().data(),
                 line, message.utf8_str().data());
}

} // namespace

void RunUnattended() {
    AnswerOkBoxesAutomatically();
    wxSetAssertHandler(PrintAssertion);
}

bool SaveWindowImage(wxWindow* window, const wxString& path) {
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.GetSize(), 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
#if wxUSE_LIBPNG
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
#else
    // wx for Windows is built without libpng: the image is a BMP file.
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_BMP);
#endif
}
