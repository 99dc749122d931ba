// Invariants of one command/reply exchange (linklib/at_exchange.h) when the
// fuzzer's bytes are the unlocker's answer: no crash and no read or write
// outside the reply buffer; the result is -1 or a length <= buffer size - 1;
// the buffer is NUL-terminated; a length is that of the bytes sent before a
// terminator line "OK\r\n" that starts the reply or follows a LF.
//
// SerialPort's reads and writes are not virtual, so no stand-in port can be
// slipped under at_exchange without changing the library. The exchange runs
// over a real pseudo terminal instead: the library opens the slave side as
// COM7 (VAULTIX_PORT_DIR), and a thread playing the unlocker reads the
// command on the master side and writes the fuzzer's bytes back. The time
// limits are short so that inputs without a terminator stay cheap.
#include "fuzz/fuzz_check.h"
#include "linklib/at_exchange.h"
#include "linklib/serial_port.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

constexpr int kPortNumber = 7;
constexpr char kCommand[] = "AT+IREADGROUP\r\n";
// A short exchange's rules, made quicker: 20 ms for the reply, 10 ms of
// quiet, 60 ms in all (a reply given up is read off until then).
constexpr ExchangeTiming kTiming{20, 10, 60, false};
constexpr int kMaxReplySize = 300;
// The pty's queue holds a few kilobytes; longer answers would block the
// writer once the exchange stopped reading.
constexpr std::size_t kMaxAnswer = 2048;
constexpr int kDeviceWaitMs = 500;

int g_master = -1;
int g_slave = -1; // our own handle on the port's side, to drain leftovers
SerialPort* g_port = nullptr;

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_at_exchange: %s: %s\n", what, std::strerror(errno));
    std::abort();
}

// The unlocker: takes the whole command, then answers with `answer`.
void PlayUnlocker(const std::string& answer) {
    std::string got;
    const std::size_t want = std::strlen(kCommand);
    while (got.size() < want) {
        pollfd p{g_master, POLLIN, 0};
        if (poll(&p, 1, kDeviceWaitMs) <= 0)
            return; // no command came: nothing to answer
        char buffer[64];
        const ssize_t n = read(g_master, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t sent = 0;
    while (sent < answer.size()) {
        const ssize_t n = write(g_master, answer.data() + sent, answer.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        pollfd p{g_master, POLLOUT, 0};
        if (poll(&p, 1, kDeviceWaitMs) <= 0)
            return;
    }
}

// Bytes of an earlier answer that the exchange did not take must not reach the
// next one.
void DrainPort() {
    for (;;) {
        pollfd p{g_slave, POLLIN, 0};
        if (poll(&p, 1, 1) <= 0)
            return;
        char buffer[4096];
        if (read(g_slave, buffer, sizeof buffer) <= 0)
            return;
    }
}

// Where the reply ends: the first "OK\r\n" at the start or right after a LF.
std::size_t TerminatorAt(const std::string& answer) {
    for (std::size_t at = answer.find("OK\r\n"); at != std::string::npos;
         at = answer.find("OK\r\n", at + 1)) {
        if (at == 0 || answer[at - 1] == '\n')
            return at;
    }
    return std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (openpty(&g_master, &g_slave, nullptr, nullptr, nullptr) != 0)
        Fail("openpty");
    fcntl(g_master, F_SETFL, fcntl(g_master, F_GETFL) | O_NONBLOCK);
    fcntl(g_slave, F_SETFL, fcntl(g_slave, F_GETFL) | O_NONBLOCK);
    char dirTemplate[] = "/tmp/quillon-fuzz-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (dir == nullptr)
        Fail("mkdtemp");
    const std::string link = std::string(dir) + "/COM" + std::to_string(kPortNumber);
    if (symlink(ptsname(g_master), link.c_str()) != 0)
        Fail("symlink");
    setenv("VAULTIX_PORT_DIR", dir, 1);
    g_port = new SerialPort;
    if (g_port->Open(kPortNumber, 115200, 'N', 8, 1, 9) != 1)
        Fail("SerialPort::Open");
    // The port stays open for the whole run; the link is no longer needed.
    unlink(link.c_str());
    rmdir(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int replySize = input.ConsumeIntegralInRange<int>(1, kMaxReplySize);
    // Half the answers get a closing line, so that they end without waiting
    // out the time limit.
    const bool close = input.ConsumeBool();
    std::string answer = input.ConsumeRemainingBytesAsString();
    if (answer.size() > kMaxAnswer)
        answer.resize(kMaxAnswer);
    if (close)
        answer += "\r\nOK\r\n";

    // Exactly the buffer's size, so that AddressSanitizer sees any step past it.
    auto reply = std::make_unique<char[]>(static_cast<std::size_t>(replySize));
    std::memset(reply.get(), 'x', static_cast<std::size_t>(replySize));

    int result = 0;
    if (replySize == 1) {
        // No room for a reply: nothing is sent, so no unlocker answers.
        result = at_exchange(*g_port, kCommand, reply.get(), replySize, kTiming);
        FUZZ_CHECK(result == -1);
    } else {
        std::thread unlocker(PlayUnlocker, answer);
        result = at_exchange(*g_port, kCommand, reply.get(), replySize, kTiming);
        unlocker.join();
        DrainPort();
    }

    FUZZ_CHECK(result == -1 || (result >= 0 && result <= replySize - 1));
    FUZZ_CHECK(std::memchr(reply.get(), '\0', static_cast<std::size_t>(replySize)) != nullptr);
    if (result >= 0) {
        FUZZ_CHECK(reply[static_cast<std::size_t>(result)] == '\0');
        FUZZ_CHECK(TerminatorAt(answer) == static_cast<std::size_t>(result));
        FUZZ_CHECK(std::memcmp(reply.get(), answer.data(), static_cast<std::size_t>(result)) == 0);
    }
    return 0;
}
