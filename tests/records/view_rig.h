// A record view on a real screen, talking to a simulated unlocker through the
// real link library: the library (libvaultix.so of this build) is loaded by
// file name as the program loads it, the simulator answers in-process as
// COM3 of a private port directory, and a small top-level frame offers the
// device operations over the loaded library with the main frame's
// binding (LibraryBinding).
// Shared by the GUI tests and the benchmark; no test framework in here.
#pragma once

#include "app/library_binding.h"
#include "ui/prompts/prompts.h"
#include "ui/bindings/unlocker_bindings.h"
#include "records/record_view.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

// The top-level window the view finds its bindings at.
class LibraryFrame : public wxFrame, public CUnlockerBindings {
public:
    LibraryFrame();

    transfer::UnlockerOperations& UnlockerOperations() override { return m_library; }
    bool UnlockerConnected() override { return m_library.PortOpen(); }

private:
    LibraryBinding m_library;
};

// The loaded library's exports, looked up at every call; -1 when missing.
int LibraryInit();
int LibraryConnect();
int LibraryDisconnect();

// One question or message the view asked.
struct Prompt {
    std::string text;    // UTF-8
    std::string caption; // UTF-8
    prompts::Buttons buttons;
    bool defaultNo; // Enter answers No
};

class ViewRig {
public:
    ViewRig() = default;
    ~ViewRig() { Stop(); }
    ViewRig(const ViewRig&) = delete;
    ViewRig& operator=(const ViewRig&) = delete;

    // Port directory, simulator as COM3, the log in the port directory, frame
    // and view (initial update done), prompts answered from Answers(); then
    // connects unless `connect` is false. False with *error on failure.
    bool Start(unlocker_sim::Options options, bool connect, std::string* error);
    void Stop();

    unlocker_sim::Simulator& Sim() { return *m_sim; }
    LibraryFrame* Frame() const { return m_frame; }
    CVaultixView* View() const { return m_view; }
    const std::string& Dir() const { return m_dir; }
    // The record history the view keeps its snapshots in (opened by Start).
    std::string ArchivePath() const { return m_dir + "/history.sqlite3"; }
    std::string LogText() const; // the log file's bytes

    // Answers to the questions, in order; an Ok-only message takes none. A
    // question with no answer queued is answered No and counted in Unexpected.
    std::deque<prompts::Answer>& Answers() { return m_answers; }
    std::vector<Prompt>& Prompts() { return m_prompts; }
    int Unexpected() const { return m_unexpected; }

private:
    std::string m_dir;
    std::unique_ptr<unlocker_sim::Simulator> m_sim;
    LibraryFrame* m_frame = nullptr;
    CVaultixView* m_view = nullptr;
    std::deque<prompts::Answer> m_answers;
    std::vector<Prompt> m_prompts;
    int m_unexpected = 0;
};

// Lets wx run: pending events and idle processing.
void PumpEvents();
