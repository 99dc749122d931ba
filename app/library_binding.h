// The device link library, loaded at run time by file name.
//
// Every export is looked up by name at every call and never kept, so that
// the program calls exactly what the loaded library offers at that moment.
// A missing export gives -1 (a failed device operation). The calls are safe
// on a worker thread: they touch only the loaded library.
#pragma once

#include "transfer/unlocker_operations.h"

#include <string>

#include <wx/dynlib.h>
#include <wx/string.h>

class LibraryBinding : public transfer::UnlockerOperations {
public:
    LibraryBinding() = default;
    LibraryBinding(const LibraryBinding&) = delete;
    LibraryBinding& operator=(const LibraryBinding&) = delete;
    ~LibraryBinding() override { Unload(); }

    // Windows: the bare name "vaultix.dll" (the system's search, the program
    // directory first). Elsewhere: libvaultix.so in `programDirectory`, then
    // the system's search for "libvaultix.so" (an installed library). On
    // success calls vaultix_init. No message, no log popup.
    bool Load(const wxString& programDirectory);
    bool IsLoaded() const { return m_library.IsLoaded(); }
    // Calls vaultix_cleanup (which closes an open port), then unloads.
    void Unload();

    // Connect: a library without vaultix_connect fails like a connect that
    // found no unlocker.
    int Connect(char* portName, char* battery) const;
    int GetVersion(char* version) const;
    // Closes the port of the last connect: the operations then fail at once
    // with "no port open" instead of talking to a device that is gone.
    void Disconnect() const;
    // Whether a port is still open, asked without a word to the unlocker:
    // false once none is (never connected, disconnected, or the library
    // found the device gone). True when the library cannot tell.
    bool PortOpen() const;

    int Flush() override;
    int Write(const std::string& text) override;
    int WriteOneLock(const std::string& line) override;
    int ReadGroup(char* buffer, int size) override;
    int ReadByGroupExt(int group, char* buffer, int size) override;
    int ReadAllExt(char* buffer, int size) override;
    int FlushByGroup(int group) override;
    int DeleteGroup(int group) override;

private:
    // The export of that name, or null; looked up afresh at every call.
    template <class Fn> Fn Find(const char* name) const {
        if (!m_library.IsLoaded() || !m_library.HasSymbol(name))
            return nullptr;
        return reinterpret_cast<Fn>(m_library.GetSymbol(name));
    }

    wxDynamicLibrary m_library;
};
