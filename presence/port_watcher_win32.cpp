/*
 * Tells a window's owner when a serial port appears or goes, and lists the present COM ports that
 * cannot be opened. The constructor subclasses the given window with SetWindowSubclass and passes
 * the Impl's address as the subclass data, so WatchPorts reaches the callback through it for each
 * port broadcast. The Impl must outlive the subclass, which the destructor removes.
 * PortOpenProblems relies on PortPresent to skip names that are not devices.
 */
#include "presence/port_watcher.h"

#include <windows.h>

#include <commctrl.h>
#include <dbt.h>

#include <string>

struct PortWatcher::Impl {
    Callback callback;
    HWND window = nullptr;
};

namespace {

// WatchPorts together with this id names the subclass; installing it again on the same window
// replaces the earlier reference data.
constexpr UINT_PTR kSubclassId = 0x51504F52; // one watcher a window

// "COM3" of a port broadcast (a Unicode window gets the wide form); empty for
// a name that is no COM port.
std::string PortNameOf(const DEV_BROADCAST_PORT_W* port) {
    std::string name;
    // At most 16 characters are copied, each non-ASCII one as '?': L"COM12" gives "COM12", while
    // L"LPT1" passes the loop but is emptied below.
    for (const wchar_t* c = port->dbcp_name; *c != L'\0' && name.size() < 16; ++c)
        name += static_cast<char>(*c < 0x80 ? *c : '?');
    // rfind at position 0 is a prefix test: only names starting with "COM" are kept.
    return name.rfind("COM", 0) == 0 ? name : std::string();
}

// Ports are announced to every top-level window without registration; the
// watcher looks at its window's messages before the window does.
LRESULT CALLBACK WatchPorts(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR data) {
    // Only arrival and completed removal are reported; other device-change codes fall through
    // untouched.
    if (message == WM_DEVICECHANGE &&
        (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        // Some device-change messages carry no structure, and only a port header may be read as
        // DEV_BROADCAST_PORT_W.
        if (header != nullptr && header->dbch_devicetype == DBT_DEVTYP_PORT) {
            // The Impl pointer handed to SetWindowSubclass as reference data comes back here.
            auto* impl = reinterpret_cast<PortWatcher::Impl*>(data);
            impl->callback(wParam == DBT_DEVICEARRIVAL ? PortWatcher::Change::Appeared
                                                       : PortWatcher::Change::Disappeared,
                           PortNameOf(reinterpret_cast<const DEV_BROADCAST_PORT_W*>(header)));
        }
    }
    // Every message, reported or not, goes on to the window's own procedure.
    return DefSubclassProc(window, message, wParam, lParam);
}

// The system's text for an error, in the user's language, as UTF-8.
std::string SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the pointer-to-pointer cast; the returned length excludes the terminator.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8;
    if (length > 0 && text != nullptr) {
        // The first call only measures the UTF-8 size and the second fills the buffer.
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr,
                                              0, nullptr, nullptr);
        utf8.resize(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), bytes, nullptr,
                            nullptr);
    }
    // Frees the buffer FormatMessageW allocated.
    LocalFree(text);
    // System messages end in CR LF, and the trailing spaces and line breaks are dropped.
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' '))
        utf8.pop_back();
    // Without system text the number is given instead, such as "error 1234".
    return utf8.empty() ? "error " + std::to_string(error) : utf8;
}

} // namespace

// The window arrives as void*, and is remembered only when subclassing succeeds, so IsWatching is
// false for a null window or a refused subclass.
PortWatcher::PortWatcher(Callback callback, void* window) : m_impl(std::make_unique<Impl>()) {
    m_impl->callback = std::move(callback);
    auto* hwnd = static_cast<HWND>(window);
    if (hwnd != nullptr &&
        SetWindowSubclass(hwnd, WatchPorts, kSubclassId, reinterpret_cast<DWORD_PTR>(m_impl.get())))
        m_impl->window = hwnd;
}

PortWatcher::~PortWatcher() {
    // Removed before m_impl is freed, since WatchPorts still dereferences the Impl pointer.
    if (m_impl->window != nullptr)
        RemoveWindowSubclass(m_impl->window, WatchPorts, kSubclassId);
}

bool PortWatcher::IsWatching() const {
    return m_impl->window != nullptr;
}

std::vector<std::string> PortOpenProblems() {
    std::vector<std::string> problems;
    // COM0 through COM63 are probed; only names PortPresent finds are tried.
    for (int number = 0; number <= 63; ++number) {
        const std::string name = "COM" + std::to_string(number);
        if (!PortPresent(name))
            continue;
        const std::string device = "\\\\.\\" + name;
        // Share mode 0 asks for exclusive access, so a port open elsewhere fails; a successful
        // open is closed at once.
        const HANDLE handle = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            continue;
        }
        const DWORD why = GetLastError();
        // A COM port that another program has open refuses with "access denied".
        std::string line = "串口 " + name + " 无法打开：";
        // Both codes add the in-use phrase; every failure still gets the system text in brackets.
        if (why == ERROR_ACCESS_DENIED || why == ERROR_SHARING_VIOLATION)
            line += "被其他程序占用";
        line += "（" + SystemErrorText(why) + "）";
        problems.push_back(std::move(line));
    }
    return problems;
}

bool PortPresent(const std::string& portName) {
    char target[512];
    // Nonzero means the name is a defined DOS device; the target text is not used, and an empty
    // name is refused before the call.
    return !portName.empty() && QueryDosDeviceA(portName.c_str(), target, sizeof target) != 0;
}
