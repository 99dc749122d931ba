/*
 * Binds the vaultix device library at run time. Load finds and opens the library and calls its
 * init export, and Unload calls its cleanup export before releasing it. Each device wrapper looks
 * up its export through Find at call time and returns kMissingExport when the library lacks it. A
 * wrapper called before a successful Load therefore fails without reaching any device.
 */
#include "app/library_binding.h"

#include "linklib/vaultix.h"

#include <wx/filename.h>
#include <wx/log.h>

namespace {

// Returned for an absent export. It matches a failed device result, so callers need no separate
// check for it.
constexpr int kMissingExport = -1;

} // namespace

bool LibraryBinding::Load(const wxString& programDirectory) {
    // Releasing any library already held, with its cleanup, comes first, so a second Load does not
    // keep the old handle or its open port.
    Unload();
    wxLogNull quiet; // a failed load is reported by the caller, once
#ifdef __WINDOWS__
    (void)programDirectory;
    m_library.Load("vaultix.dll", wxDL_DEFAULT | wxDL_VERBATIM | wxDL_QUIET);
#else
    const wxString besideProgram = wxFileName(programDirectory, "libvaultix.so").GetFullPath();
    // An empty directory would give the bare relative name, so only a non-empty directory that
    // really holds the file is tried here.
    if (!programDirectory.empty() && wxFileName::FileExists(besideProgram))
        m_library.Load(besideProgram, wxDL_DEFAULT | wxDL_VERBATIM | wxDL_QUIET);
    // Falls back to the system's search when no file lies beside the program or that file failed
    // to load.
    if (!m_library.IsLoaded())
        m_library.Load("libvaultix.so", wxDL_DEFAULT | wxDL_VERBATIM | wxDL_QUIET);
#endif
    if (!m_library.IsLoaded())
        return false;
    // A library without an init export still counts as loaded.
    if (auto init = Find<vaultix_init_fn>(VAULTIX_NAME_INIT))
        init();
    return true;
}

void LibraryBinding::Unload() {
    // With no library held there is nothing to clean up, which lets the destructor call this again
    // after an explicit Unload.
    if (!m_library.IsLoaded())
        return;
    if (auto cleanup = Find<vaultix_cleanup_fn>(VAULTIX_NAME_CLEANUP))
        cleanup();
    m_library.Unload();
}

int LibraryBinding::Connect(char* portName, char* battery) const {
    auto connect = Find<vaultix_connect_fn>(VAULTIX_NAME_CONNECT);
    return connect ? connect(portName, battery) : kMissingExport;
}

int LibraryBinding::GetVersion(char* version) const {
    auto getVersion = Find<vaultix_get_version_fn>(VAULTIX_NAME_GET_VERSION);
    return getVersion ? getVersion(version) : kMissingExport;
}

void LibraryBinding::Disconnect() const {
    if (auto disconnect = Find<vaultix_disconnect_fn>(VAULTIX_NAME_DISCONNECT))
        disconnect();
}

bool LibraryBinding::PortOpen() const {
    // The configuration functions send nothing and answer -2 once no port
    // is open (the library closes a port whose device hung up first).
    auto readConfig = Find<vaultix_read_config_fn>(VAULTIX_NAME_READ_CONFIG);
    // A library lacking the configuration export counts as having a port open, as does any answer
    // other than VAULTIX_NO_PORT.
    return !readConfig || readConfig(0) != VAULTIX_NO_PORT;
}

int LibraryBinding::Flush() {
    auto flush = Find<vaultix_flush_fn>(VAULTIX_NAME_FLUSH);
    return flush ? flush() : kMissingExport;
}

int LibraryBinding::Write(const std::string& text) {
    auto write = Find<vaultix_write_fn>(VAULTIX_NAME_WRITE);
    return write ? write(text.c_str()) : kMissingExport;
}

int LibraryBinding::WriteOneLock(const std::string& line) {
    auto write = Find<vaultix_write_one_lock_fn>(VAULTIX_NAME_WRITE_ONE_LOCK);
    return write ? write(line.c_str()) : kMissingExport;
}

int LibraryBinding::ReadGroup(char* buffer, int size) {
    auto readGroup = Find<vaultix_read_group_fn>(VAULTIX_NAME_READ_GROUP);
    return readGroup ? readGroup(buffer, size) : kMissingExport;
}

int LibraryBinding::ReadByGroupExt(int group, char* buffer, int size) {
    auto read = Find<vaultix_read_by_group_ext_fn>(VAULTIX_NAME_READ_BY_GROUP_EXT);
    return read ? read(group, buffer, size) : kMissingExport;
}

int LibraryBinding::ReadAllExt(char* buffer, int size) {
    auto read = Find<vaultix_read_ext_fn>(VAULTIX_NAME_READ_EXT);
    return read ? read(buffer, size) : kMissingExport;
}

int LibraryBinding::FlushByGroup(int group) {
    auto flush = Find<vaultix_flush_by_group_fn>(VAULTIX_NAME_FLUSH_BY_GROUP);
    return flush ? flush(group) : kMissingExport;
}

int LibraryBinding::DeleteGroup(int group) {
    auto deleteGroup = Find<vaultix_delete_group_fn>(VAULTIX_NAME_DELETE_GROUP);
    return deleteGroup ? deleteGroup(group) : kMissingExport;
}
