// The six device operations the record view reaches the library through.
// CMainFrame implements them over the loaded library; the record view finds
// them at the application's main window.
#pragma once

#include <string>

class CUnlockerBindings {
public:
    virtual ~CUnlockerBindings() = default;

    // Each looks its export up at every call and gives the export's result,
    // or -1 when the library has no such export.
    virtual int UnlockerFlush() = 0;
    virtual int UnlockerWrite(std::string text) = 0;
    virtual int UnlockerReadGroup(char* buffer, int size) = 0;
    virtual int UnlockerReadByGroupExt(int group, char* buffer, int size) = 0;
    virtual int UnlockerFlushByGroup(int group) = 0;
    virtual int UnlockerDeleteGroup(int group) = 0;
};

// The bindings of the application's main window, or null when the main window
// has none (the record view then treats every operation as failed: -1).
CUnlockerBindings* FindUnlockerBindings();
