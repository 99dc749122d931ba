// vaultix-driver.exe: the Windows side of the device tests. It loads
// vaultix.dll by its bare file name, as the program does, looks every
// function up by its export name at the moment of each call, carries out the
// calls named on its command line in order and prints one line per call:
//
//   call OP rc=N ms=WALL cpu=CPU [port=..] [battery=..] [text=.. raw=..]
//
// followed by KEY_guard=ok|broken for each field. Texts are escaped with
// wire_text; text is the NUL-terminated text, raw the first rc bytes of the
// buffer (a reply may hold NUL bytes). Each output field lives in a buffer of
// exactly the size the caller must provide, followed by guard bytes that the
// library must leave alone.
//
// Operations (arguments separated by ':'; TEXT escaped as by wire_text):
//   exports                    every export name: "export NAME found|missing",
//                              and names that must not be there: "extra NAME ..."
//   pops                       calls every function (no port open) through a
//                              thunk that reports the stack bytes the callee
//                              left behind: "pops NAME LEFT" (0 = callee pops)
//   init cleanup disconnect flush sync_time
//   connect  connect_ext:FLAG  version
//   read:SIZE  read_ext:SIZE  read_group:SIZE
//   read_by_group:G:SIZE  read_by_group_ext:G:SIZE
//   flush_by_group:G  delete_group:G
//   write_one:TEXT  write:TEXT  write_null
//   read_config:N  save_config:N  update:N
//   reload                     unloads the library and loads it again
//   sleep:MS
#include <windows.h>

#include "linklib/export_table.h"
#include "linklib/vaultix.h"
#include "tests/win32/wire_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Names a caller might try that the library must not offer.
const char* const kNotExported[] = {
    "vaultix_connect_ext",
    "vaultix_write_one_lock",
    "_vaultix_connect_ext",
    "_vaultix_write_one_lock",
    "vaultix_connect_ext@12",
    "vaultix_write_one_lock@4",
    "vaultix_init@0",
    "_vaultix_init@0",
    "_vaultix_connect@8",
    "vaultix_connect@8",
    "DllMain",
    "DllMain@12",
    "_DllMain@12",
    "DllEntryPoint",
    "_vaultix_read_group@8",
};

constexpr int kGuardBytes = 32;
constexpr char kGuardFill = static_cast<char>(0xA5);

// A caller buffer of exactly `size` bytes followed by guard bytes.
class GuardedBuffer {
public:
    explicit GuardedBuffer(int size)
        : m_size(size > 0 ? size : 0),
          m_bytes(static_cast<std::size_t>(m_size) + kGuardBytes, kGuardFill) {}
    char* Data() { return m_bytes.data(); }
    int Size() const { return m_size; }
    bool GuardIntact() const {
        for (int i = 0; i < kGuardBytes; ++i)
            if (m_bytes[static_cast<std::size_t>(m_size + i)] != kGuardFill)
                return false;
        return true;
    }
    // The first `length` bytes, whatever they are.
    std::string Bytes(int length) const {
        if (length < 0 || length > m_size)
            return {};
        return std::string(m_bytes.data(), static_cast<std::size_t>(length));
    }
    // The NUL-terminated text at the start; "(unterminated)" when the buffer
    // holds no NUL at all, "(untouched)" when its first byte was not written.
    std::string Text() const {
        if (m_size > 0 && m_bytes[0] == kGuardFill)
            return "(untouched)";
        for (int i = 0; i < m_size; ++i)
            if (m_bytes[static_cast<std::size_t>(i)] == '\0')
                return std::string(m_bytes.data(), static_cast<std::size_t>(i));
        return "(unterminated)";
    }

private:
    int m_size;
    std::vector<char> m_bytes;
};

double CpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

double NowMs() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::vector<std::string> SplitArgs(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

int ToInt(const std::vector<std::string>& args, std::size_t index) {
    return index < args.size() ? std::atoi(args[index].c_str()) : 0;
}

} // namespace

#if defined(__i386__)
// Pushes `argCount` copies of `argValue`, calls `fn` and returns how many of
// the pushed bytes the callee left on the stack (0 for a callee-pops function).
// 32-bit only: 64-bit Windows has one calling convention, in which the caller
// always cleans up.
extern "C" int __cdecl vaultix_driver_stack_left(void* fn, int argCount, void* argValue);
asm(R"(
    .text
    .globl _vaultix_driver_stack_left
_vaultix_driver_stack_left:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 8(%ebp), %eax
    movl 12(%ebp), %ecx
    movl 16(%ebp), %edx
    movl %esp, %esi
1:  testl %ecx, %ecx
    jz 2f
    pushl %edx
    decl %ecx
    jmp 1b
2:  call *%eax
    movl %esi, %eax
    subl %esp, %eax
    movl %esi, %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");
#endif

namespace {

class Driver {
public:
    explicit Driver(HMODULE library) : m_library(library) {}
    HMODULE Library() const { return m_library; }

    // Returns false for an operation it does not know.
    bool Run(const std::string& op) {
        const std::size_t colon = op.find(':');
        const std::string name = op.substr(0, colon);
        const std::string rest = colon == std::string::npos ? "" : op.substr(colon + 1);
        const std::vector<std::string> args = SplitArgs(rest);

        if (name == "exports")
            return ListExports();
        if (name == "pops")
            return CheckCalleePops();
        if (name == "reload") {
            FreeLibrary(m_library);
            m_library = LoadLibraryA("vaultix.dll");
            std::printf("reloaded %s\n", m_library ? "ok" : "failed");
            std::fflush(stdout);
            return m_library != nullptr;
        }
        if (name == "sleep") {
            Sleep(static_cast<DWORD>(ToInt(args, 0)));
            return true;
        }
        if (name == "init" || name == "cleanup" || name == "disconnect" || name == "flush" ||
            name == "sync_time")
            return CallNone(name);
        if (name == "connect" || name == "connect_ext")
            return CallConnect(name, ToInt(args, 0));
        if (name == "version")
            return CallVersion();
        if (name == "read" || name == "read_ext" || name == "read_group")
            return CallBuffer(name, ToInt(args, 0));
        if (name == "read_by_group" || name == "read_by_group_ext")
            return CallGroupBuffer(name, ToInt(args, 0), ToInt(args, 1));
        if (name == "flush_by_group" || name == "delete_group" || name == "read_config" ||
            name == "save_config" || name == "update")
            return CallInt(name, ToInt(args, 0));
        if (name == "write_one" || name == "write" || name == "write_null")
            return CallText(name, rest);
        return false;
    }

private:
    // The library function an operation calls: "vaultix_" and the
    // operation's name, but for the three short names.
    static std::string FunctionName(const std::string& op) {
        if (op == "version")
            return "vaultix_get_version";
        if (op == "write_one")
            return "vaultix_write_one_lock";
        if (op == "write_null")
            return "vaultix_write";
        return "vaultix_" + op;
    }

    // Looked up by its Windows export name at each use, never kept.
    template <class Fn> Fn Lookup(const std::string& op) {
        const vaultix::ExportEntry* entry = vaultix::FindExport(FunctionName(op));
        if (entry == vaultix::kExports + vaultix::kExportCount)
            return nullptr;
        return reinterpret_cast<Fn>(
            reinterpret_cast<void*>(GetProcAddress(m_library, entry->windowsName.data())));
    }

    void StartCall() {
        m_startMs = NowMs();
        m_startCpuMs = CpuMs();
    }

    void Report(const std::string& op, int rc, const std::string& extra) {
        std::printf("call %s rc=%d ms=%.1f cpu=%.1f%s\n", op.c_str(), rc, NowMs() - m_startMs,
                    CpuMs() - m_startCpuMs, extra.c_str());
        std::fflush(stdout);
    }

    bool Missing(const std::string& op) {
        std::printf("call %s missing\n", op.c_str());
        std::fflush(stdout);
        return true;
    }

    static std::string Field(const char* key, const GuardedBuffer& buffer) {
        return std::string(" ") + key + "=" + wire_text::Escape(buffer.Text()) + " " + key +
               "_guard=" + (buffer.GuardIntact() ? "ok" : "broken");
    }

    static std::string BufferFields(const GuardedBuffer& buffer, int rc) {
        return Field("text", buffer) + " raw=" + wire_text::Escape(buffer.Bytes(rc));
    }

    bool ListExports() {
        for (const vaultix::ExportEntry& entry : vaultix::kExports)
            std::printf("export %s %s\n", entry.windowsName.data(),
                        GetProcAddress(m_library, entry.windowsName.data()) ? "found" : "missing");
        for (const char* name : kNotExported)
            std::printf("extra %s %s\n", name,
                        GetProcAddress(m_library, name) ? "found" : "missing");
        std::fflush(stdout);
        return true;
    }

    bool CheckCalleePops() {
#if !defined(__i386__)
        std::printf("pops none: 64-bit Windows has no callee-pops convention\n");
        std::fflush(stdout);
        return true;
#else
        // With no port open every function returns before it looks at its
        // arguments, except the connects, which search and find nothing; all
        // arguments point at a scratch area big enough for any field.
        static char scratch[256];
        for (const vaultix::ExportEntry& entry : vaultix::kExports) {
            const char* name = entry.windowsName.data();
            void* fn = reinterpret_cast<void*>(GetProcAddress(m_library, name));
            if (fn == nullptr) {
                std::printf("pops %s missing\n", name);
                continue;
            }
            std::memset(scratch, 0, sizeof scratch);
            const int left = vaultix_driver_stack_left(fn, entry.argumentBytes / 4, scratch);
            std::printf("pops %s %d\n", name, left);
        }
        std::fflush(stdout);
        return true;
#endif
    }

    bool CallNone(const std::string& op) {
        const auto fn = Lookup<vaultix_init_fn>(op);
        if (fn == nullptr)
            return Missing(op);
        StartCall();
        const int rc = fn();
        Report(op, rc, "");
        return true;
    }

    bool CallConnect(const std::string& op, int flag) {
        GuardedBuffer port(VAULTIX_PORT_FIELD_SIZE);
        GuardedBuffer battery(VAULTIX_BATTERY_FIELD_SIZE);
        int rc = 0;
        if (op == "connect") {
            const auto fn = Lookup<vaultix_connect_fn>(op);
            if (fn == nullptr)
                return Missing(op);
            StartCall();
            rc = fn(port.Data(), battery.Data());
        } else {
            const auto fn = Lookup<vaultix_connect_ext_fn>(op);
            if (fn == nullptr)
                return Missing(op);
            StartCall();
            rc = fn(port.Data(), battery.Data(), flag);
        }
        Report(op, rc, Field("port", port) + Field("battery", battery));
        return true;
    }

    bool CallVersion() {
        const auto fn = Lookup<vaultix_get_version_fn>("version");
        if (fn == nullptr)
            return Missing("version");
        GuardedBuffer version(VAULTIX_VERSION_FIELD_SIZE);
        StartCall();
        const int rc = fn(version.Data());
        Report("version", rc, Field("text", version));
        return true;
    }

    bool CallBuffer(const std::string& op, int size) {
        const auto fn = Lookup<vaultix_read_fn>(op);
        if (fn == nullptr)
            return Missing(op);
        GuardedBuffer buffer(size);
        StartCall();
        const int rc = fn(buffer.Data(), size);
        Report(op, rc, BufferFields(buffer, rc));
        return true;
    }

    bool CallGroupBuffer(const std::string& op, int group, int size) {
        const auto fn = Lookup<vaultix_read_by_group_fn>(op);
        if (fn == nullptr)
            return Missing(op);
        GuardedBuffer buffer(size);
        StartCall();
        const int rc = fn(group, buffer.Data(), size);
        Report(op, rc, BufferFields(buffer, rc));
        return true;
    }

    bool CallInt(const std::string& op, int value) {
        const auto fn = Lookup<vaultix_flush_by_group_fn>(op);
        if (fn == nullptr)
            return Missing(op);
        StartCall();
        const int rc = fn(value);
        Report(op, rc, "");
        return true;
    }

    bool CallText(const std::string& op, const std::string& escaped) {
        const auto fn = Lookup<vaultix_write_fn>(op);
        if (fn == nullptr)
            return Missing(op);
        std::string text;
        if (!wire_text::Unescape(escaped, &text))
            return false;
        StartCall();
        const int rc = fn(op == "write_null" ? nullptr : text.c_str());
        Report(op, rc, "");
        return true;
    }

    HMODULE m_library;
    double m_startMs = 0;
    double m_startCpuMs = 0;
};

} // namespace

int main(int argc, char** argv) {
    HMODULE library = LoadLibraryA("vaultix.dll");
    if (library == nullptr) {
        std::printf("load failed %lu\n", GetLastError());
        return 2;
    }
    std::printf("loaded\n");
    std::fflush(stdout);

    Driver driver(library);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (!driver.Run(argv[i])) {
            std::printf("bad operation %s\n", wire_text::Escape(argv[i]).c_str());
            status = 3;
            break;
        }
    }
    // Unloading closes a port that is still open.
    if (driver.Library() != nullptr)
        FreeLibrary(driver.Library());
    std::printf("unloaded\n");
    std::fflush(stdout);
    return status;
}
