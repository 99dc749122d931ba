/*
 * Builds and tears down a test rig for the record view. A temporary directory holds the log, the
 * history archive and the simulated unlocker's COM3 link. A frame carrying a LibraryBinding
 * parents the view, and prompts are recorded and answered from a queue. Device calls go through
 * exports looked up by name in the dynamically loaded library at each call. Stop releases each
 * part only if it exists, so it can follow a Start that failed partway; the destructor runs it
 * too.
 */
#include "view_rig.h"

#include "history/history_keeper.h"
#include "linklib/vaultix.h"
#include "oplog/oplog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/app.h>
#include <wx/dynlib.h>
#include <wx/filename.h>

namespace {

wxDynamicLibrary& Library() {
    // The library is loaded once, on first use, with every symbol resolved at load, and that one
    // handle serves every lookup.
    static wxDynamicLibrary library(VAULTIX_LIBRARY_PATH, wxDL_NOW);
    return library;
}

// Returns null when the library did not load or lacks the symbol, which lets the wrappers return
// -1.
template <class Fn> Fn Export(const char* name) {
    if (!Library().IsLoaded() || !Library().HasSymbol(name))
        return nullptr;
    return reinterpret_cast<Fn>(Library().GetSymbol(name));
}

std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

} // namespace

LibraryFrame::LibraryFrame()
    : wxFrame(nullptr, wxID_ANY, "Quillon", wxPoint(0, 0), wxSize(1100, 700)) {
    // The binding is loaded from the directory part of the library path, not from the file name
    // itself.
    m_library.Load(wxFileName(VAULTIX_LIBRARY_PATH).GetPath());
}

int LibraryInit() {
    auto fn = Export<vaultix_init_fn>(VAULTIX_NAME_INIT);
    return fn ? fn() : -1;
}
int LibraryConnect() {
    auto fn = Export<vaultix_connect_fn>(VAULTIX_NAME_CONNECT);
    // Zeroed buffers of the library's declared sizes receive the port and battery text, which is
    // then discarded.
    char port[VAULTIX_PORT_FIELD_SIZE] = {};
    char battery[VAULTIX_BATTERY_FIELD_SIZE] = {};
    return fn ? fn(port, battery) : -1;
}
int LibraryDisconnect() {
    auto fn = Export<vaultix_disconnect_fn>(VAULTIX_NAME_DISCONNECT);
    return fn ? fn() : -1;
}

void PumpEvents() {
    // Yield, pending events and idle processing run three times, so events queued during one round
    // are handled in a later round.
    for (int i = 0; i < 3; ++i) {
        wxYield();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

bool ViewRig::Start(unlocker_sim::Options options, bool connect, std::string* error) {
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/quillon-view-XXXXXX";
    if (!mkdtemp(pattern)) {
        *error = "mkdtemp failed";
        return false;
    }
    m_dir = pattern;
    // Overwrites any existing value, so ports are looked up in this private directory.
    setenv("VAULTIX_PORT_DIR", m_dir.c_str(), 1);
    SetLogDirectory(m_dir);
    OpenLog();
    history_keeper::Open(ArchivePath());

    options.linkPath = m_dir + "/COM3";
    m_sim = std::make_unique<unlocker_sim::Simulator>(std::move(options));
    if (!m_sim->Start(error))
        return false;

    // Every prompt is recorded. Ok-only messages get Ok without using the queue, and a question
    // asked when the queue is empty counts as unexpected and gets No.
    prompts::SetAskHandler([this](const prompts::Request& request) {
        m_prompts.push_back(
            {Utf8(request.text), Utf8(request.caption), request.buttons, request.defaultNo});
        if (request.buttons == prompts::Buttons::Ok)
            return prompts::Answer::Ok;
        if (m_answers.empty()) {
            ++m_unexpected;
            return prompts::Answer::No;
        }
        const prompts::Answer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });

    m_frame = new LibraryFrame();
    wxTheApp->SetTopWindow(m_frame);
    m_view = new CVaultixView(m_frame);
    m_frame->Show();
    // The view's initial update runs, and events are pumped, before LibraryInit is called.
    m_view->OnInitialUpdate();
    PumpEvents();

    // The init result is not checked; only a failed connect can make Start fail here.
    LibraryInit();
    if (connect && LibraryConnect() != 0) {
        *error = "vaultix_connect found no unlocker";
        return false;
    }
    // Clears bytes the simulator received during setup, so tests see only their own traffic.
    m_sim->ClearReceived();
    return true;
}

void ViewRig::Stop() {
    // Disconnect runs only while the frame exists. Destroying the frame also takes its child view,
    // so both pointers are cleared.
    if (m_frame) {
        LibraryDisconnect();
        m_frame->Destroy();
        m_frame = nullptr;
        m_view = nullptr;
        PumpEvents();
    }
    // The handler captures this, so it is reset before the rig goes away.
    prompts::SetAskHandler({});
    prompts::SetFileHandler({});
    if (m_sim) {
        m_sim->Stop();
        m_sim.reset();
    }
    CloseLog();
    history_keeper::Close();
    // The directory is removed only after the log and history have been closed.
    if (!m_dir.empty()) {
        std::filesystem::remove_all(m_dir);
        m_dir.clear();
    }
}

std::string ViewRig::LogText() const {
    // Opens the log file in binary mode, so its bytes come back unchanged.
    std::ifstream in(GetLogFilePath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
