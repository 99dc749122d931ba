// unlocker-sim: the simulated unlocker as a program. See --help.
#include "unlocker_sim.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <getopt.h>
#include <string>
#include <unistd.h>

namespace {

const char kHelp[] = R"(Usage: unlocker-sim --link PATH [options]

Simulated unlocker: serves one pseudo terminal, links it at PATH and answers
the unlocker's AT command set (AT+IBATTERY, AT+IVERSION, AT+IREADGROUP,
AT+IREADLOCK2=n|ALL, AT+IREADLOCK=n|ALL, AT+IFLUSHGROUP=n, AT+IFLUSHLOCK,
AT+IDELETEGROUP=n, AT+IWRITELOCK=group,barcode,0,state,auth, AT+ISYNCTIME=s;
anything else gets ERROR) from an in-memory store. Runs until SIGINT or
SIGTERM (or a hang-up fault), then saves the state file and removes
the link. On start it prints one line to standard output:
  unlocker-sim: serving SLAVE at PATH

The link library opens $VAULTIX_PORT_DIR/COMn, so link at DIR/COM3 and run
the client with VAULTIX_PORT_DIR=DIR.

Options:
  --link PATH          symbolic link to the pseudo terminal (required); a stale
                       link there is replaced, anything else is left alone
  --state FILE         load the store from FILE when it exists, save it there
                       on exit
  --groups N           sample store of N groups (when no state file exists)
  --records N          records per sample group (default 10)
  --battery V          battery value (default 85)
  --version V          version text (default V2.1)
  --label TEXT         label of sample groups and of groups that a write line
                       creates: the group number then TEXT (default 号仓库)
  --help               this text

Faults (for testing the link library):
  --silent             answer nothing at all
  --baud N             pace reply bytes at N baud (10 bits a byte)
  --blank-line         CR LF before every reply
  --missing-ok         leave out the closing OK line
  --nul                a NUL byte right before the closing OK line
  --echo               echo each command line (with CR LF) before its reply
  --refuse-writes      answer write lines with "+IWRITELOCK: FULL" before OK
  --hang-up-after N    hang up after answering N commands
  --hang-up-after-bytes N
                       hang up once N reply bytes went out (mid-reply)

Texts given here (--battery, --version, --label) are taken as UTF-8 and
converted to code page 936, the unlocker's encoding.

State file: code page 936 text, one item a line:
  # comment                       (and empty lines) ignored
  battery=85
  version=V2.1
  G,number,label,createdAt        a group; createdAt runs to the line's end
  L,group,barcode,model,state,auth,collectedAt,method
                                  a record of a group named by an earlier G
                                  line; method runs to the line's end
Fields are the texts sent on the wire: no comma inside a field but the last,
no CR or LF. Times read "%Y-%m-%d %H:%M:%S"; state "1" not unlocked, "0"
unlocked; method "1" scan, "2" wireless, "3" manual.
)";

bool ParseCount(const char* text, int* value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 1000000) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

int Usage(const std::string& why) {
    std::fprintf(stderr, "unlocker-sim: %s\nTry 'unlocker-sim --help'.\n", why.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    enum {
        kLink = 1000,
        kState,
        kGroups,
        kRecords,
        kBattery,
        kVersion,
        kLabel,
        kHelpOpt,
        kSilent,
        kBaud,
        kBlank,
        kMissingOk,
        kNul,
        kEcho,
        kRefuse,
        kHangUp,
        kHangUpBytes
    };
    static const option kOptions[] = {
        {"link", required_argument, nullptr, kLink},
        {"state", required_argument, nullptr, kState},
        {"groups", required_argument, nullptr, kGroups},
        {"records", required_argument, nullptr, kRecords},
        {"battery", required_argument, nullptr, kBattery},
        {"version", required_argument, nullptr, kVersion},
        {"label", required_argument, nullptr, kLabel},
        {"help", no_argument, nullptr, kHelpOpt},
        {"silent", no_argument, nullptr, kSilent},
        {"baud", required_argument, nullptr, kBaud},
        {"blank-line", no_argument, nullptr, kBlank},
        {"missing-ok", no_argument, nullptr, kMissingOk},
        {"nul", no_argument, nullptr, kNul},
        {"echo", no_argument, nullptr, kEcho},
        {"refuse-writes", no_argument, nullptr, kRefuse},
        {"hang-up-after", required_argument, nullptr, kHangUp},
        {"hang-up-after-bytes", required_argument, nullptr, kHangUpBytes},
        {nullptr, 0, nullptr, 0},
    };

    unlocker_sim::Options opts;
    int groups = 0;
    int records = 10;
    bool batteryGiven = false;
    bool versionGiven = false;
    std::string battery;
    std::string version;
    auto toCp936 = [](const char* what, const char* text, std::string* out) {
        if (!unlocker_sim::Utf8ToCp936(text, out)) {
            std::fprintf(stderr, "unlocker-sim: %s is not UTF-8 text that code page 936 can hold\n",
                         what);
            return false;
        }
        return true;
    };

    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
        switch (c) {
        case kLink:
            opts.linkPath = optarg;
            break;
        case kState:
            opts.statePath = optarg;
            break;
        case kGroups:
            if (!ParseCount(optarg, &groups)) {
                return Usage("--groups needs a count");
            }
            break;
        case kRecords:
            if (!ParseCount(optarg, &records)) {
                return Usage("--records needs a count");
            }
            break;
        case kBattery:
            if (!toCp936("--battery", optarg, &battery)) {
                return 2;
            }
            batteryGiven = true;
            break;
        case kVersion:
            if (!toCp936("--version", optarg, &version)) {
                return 2;
            }
            versionGiven = true;
            break;
        case kLabel:
            if (!toCp936("--label", optarg, &opts.labelSuffix)) {
                return 2;
            }
            break;
        case kHelpOpt:
            std::fputs(kHelp, stdout);
            return 0;
        case kSilent:
            opts.faults.silent = true;
            break;
        case kBaud:
            if (!ParseCount(optarg, &opts.faults.baud) || opts.faults.baud == 0) {
                return Usage("--baud needs a rate above 0");
            }
            break;
        case kBlank:
            opts.faults.blankLine = true;
            break;
        case kMissingOk:
            opts.faults.missingOk = true;
            break;
        case kNul:
            opts.faults.nulBytes = true;
            break;
        case kEcho:
            opts.faults.echo = true;
            break;
        case kRefuse:
            opts.faults.refuseWrites = true;
            break;
        case kHangUp:
            if (!ParseCount(optarg, &opts.faults.hangUpAfter)) {
                return Usage("--hang-up-after needs a count");
            }
            break;
        case kHangUpBytes: {
            int bytes = 0;
            if (!ParseCount(optarg, &bytes)) {
                return Usage("--hang-up-after-bytes needs a count");
            }
            opts.faults.hangUpAfterBytes = bytes;
            break;
        }
        default:
            return Usage(std::string("unknown option or missing value: ") +
                         (optind > 0 && optind <= argc ? argv[optind - 1] : "?"));
        }
    }
    if (optind < argc) {
        return Usage(std::string("unexpected argument: ") + argv[optind]);
    }
    if (opts.linkPath.empty()) {
        return Usage("--link PATH is required");
    }

    // The store: the state file when it exists, else sample data; values
    // given on the command line win over the file's.
    if (!opts.statePath.empty() && access(opts.statePath.c_str(), F_OK) == 0) {
        std::string why;
        if (!unlocker_sim::LoadState(opts.statePath, opts, &why)) {
            std::fprintf(stderr, "unlocker-sim: %s\n", why.c_str());
            return 1;
        }
    } else {
        opts.groups = unlocker_sim::SampleGroups(groups, records, opts.labelSuffix);
    }
    opts.loadStateAtStart = false;
    if (batteryGiven) {
        opts.battery = battery;
    }
    if (versionGiven) {
        opts.version = version;
    }

    // Signals are taken synchronously by this thread; block them before the
    // serving thread starts, so that it inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const std::string linkPath = opts.linkPath;
    unlocker_sim::Simulator sim(std::move(opts));
    std::string why;
    if (!sim.Start(&why)) {
        std::fprintf(stderr, "unlocker-sim: %s\n", why.c_str());
        return 1;
    }
    std::printf("unlocker-sim: serving %s at %s\n", sim.SlavePath().c_str(), linkPath.c_str());
    std::fflush(stdout);

    bool hungUp = false;
    for (;;) {
        timespec tick{0, 100 * 1000 * 1000};
        int sig = sigtimedwait(&signals, nullptr, &tick);
        if (sig == SIGINT || sig == SIGTERM) {
            break;
        }
        if (sim.WaitFor(0)) {
            hungUp = true;
            break;
        }
    }
    sim.Stop();
    if (hungUp) {
        std::fprintf(stderr, "unlocker-sim: hung up as asked (--hang-up-after...)\n");
    }
    const std::string error = sim.LastError();
    if (!error.empty()) {
        std::fprintf(stderr, "unlocker-sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
