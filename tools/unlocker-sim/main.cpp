// unlocker-sim: the simulated unlocker as a program. See --help and README.md.
#include "tools/unlocker-sim/unlocker_sim.h"

#include "text/cp936.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <getopt.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char kHelpHead[] = R"(Usage: unlocker-sim --link PATH [options]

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
)";

const char kHelpTail[] = R"(
Texts given here (--battery, --version, --label) are taken as UTF-8 and
converted to code page 936, the unlocker's encoding; a text that code page 936
cannot hold unchanged, a line break in any of them, or a comma in the label is
refused.

State file: code page 936 text, one item a line (battery=, version=, G and L
lines); its format is described in tools/unlocker-sim/README.md.
)";

// What the command line asks for.
struct CommandLine {
    unlocker_sim::Options options;
    int groups = 0;
    int records = 10;
    std::optional<std::string> battery; // override the state file's
    std::optional<std::string> version;
    bool help = false;
};

// Each handler takes the option's value (nullptr for a flag) and returns an
// error text, empty when the value was taken.
using Handler = std::function<std::string(CommandLine&, const char*)>;

struct OptionSpec {
    const char* name;
    const char* value; // the value's name in the help, nullptr for a flag
    bool fault;        // listed under "Faults"
    const char* help;
    Handler apply;
};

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

Handler Count(const char* option, int CommandLine::*field) {
    return [option, field](CommandLine& c, const char* value) {
        return ParseCount(value, &(c.*field)) ? "" : std::string(option) + " needs a count";
    };
}

Handler Flag(bool unlocker_sim::Faults::*field) {
    return [field](CommandLine& c, const char*) {
        c.options.faults.*field = true;
        return std::string();
    };
}

// A text for the wire: UTF-8 converted to code page 936, refused when it does
// not convert unchanged or holds a byte in `forbidden` (the state file could
// not save it back).
Handler Text(const char* option, const char* forbidden,
             std::function<std::string&(CommandLine&)> field) {
    return [option, forbidden, field](CommandLine& c, const char* value) {
        std::string cp936;
        if (!text::Utf8ToCp936(value, cp936)) {
            return std::string(option) + " is not UTF-8 text that code page 936 can hold";
        }
        if (cp936.find_first_of(forbidden) != std::string::npos) {
            return std::string(option) + " may not hold a line break" +
                   (std::strchr(forbidden, ',') ? " or a comma" : "");
        }
        field(c) = cp936;
        return std::string();
    };
}

const std::vector<OptionSpec>& OptionTable() {
    using unlocker_sim::Faults;
    static const std::vector<OptionSpec> table = {
        {"link", "PATH", false,
         "symbolic link to the pseudo terminal (required); a stale link there is replaced, "
         "anything else is left alone",
         [](CommandLine& c, const char* v) {
             c.options.linkPath = v;
             return std::string();
         }},
        {"state", "FILE", false, "load the store from FILE when it exists, save it there on exit",
         [](CommandLine& c, const char* v) {
             c.options.statePath = v;
             return std::string();
         }},
        {"groups", "N", false, "sample store of N groups (when no state file exists)",
         Count("--groups", &CommandLine::groups)},
        {"records", "N", false, "records per sample group (default 10)",
         Count("--records", &CommandLine::records)},
        {"battery", "V", false, "battery value (default 85)",
         Text("--battery", "\r\n",
              [](CommandLine& c) -> std::string& { return c.battery.emplace(); })},
        {"version", "V", false, "version text (default V2.1)",
         Text("--version", "\r\n",
              [](CommandLine& c) -> std::string& { return c.version.emplace(); })},
        {"label", "TEXT", false,
         "label of sample groups and of groups that a write line creates: the group number then "
         "TEXT (default 号仓库)",
         Text("--label", ",\r\n",
              [](CommandLine& c) -> std::string& { return c.options.labelSuffix; })},
        {"help", nullptr, false, "this text",
         [](CommandLine& c, const char*) {
             c.help = true;
             return std::string();
         }},
        {"silent", nullptr, true, "answer nothing at all", Flag(&Faults::silent)},
        {"baud", "N", true, "pace reply bytes at N baud (10 bits a byte)",
         [](CommandLine& c, const char* v) {
             int& baud = c.options.faults.baud;
             return ParseCount(v, &baud) && baud > 0 ? ""
                                                     : std::string("--baud needs a rate above 0");
         }},
        {"blank-line", nullptr, true, "CR LF before every reply", Flag(&Faults::blankLine)},
        {"missing-ok", nullptr, true, "leave out the closing OK line", Flag(&Faults::missingOk)},
        {"nul", nullptr, true, "a NUL byte right before the closing OK line",
         Flag(&Faults::nulBytes)},
        {"echo", nullptr, true, "echo each command line (with CR LF) before its reply",
         Flag(&Faults::echo)},
        {"refuse-writes", nullptr, true, "answer write lines with \"+IWRITELOCK: FULL\" before OK",
         Flag(&Faults::refuseWrites)},
        {"hang-up-after", "N", true, "hang up after answering N commands",
         [](CommandLine& c, const char* v) {
             return ParseCount(v, &c.options.faults.hangUpAfter)
                        ? ""
                        : std::string("--hang-up-after needs a count");
         }},
        {"hang-up-after-bytes", "N", true, "hang up once N reply bytes went out (mid-reply)",
         [](CommandLine& c, const char* v) {
             int bytes = 0;
             if (!ParseCount(v, &bytes)) {
                 return std::string("--hang-up-after-bytes needs a count");
             }
             c.options.faults.hangUpAfterBytes = bytes;
             return std::string();
         }},
    };
    return table;
}

// "  --name VALUE" in a column of its own, then the help wrapped at 79 columns.
std::string OptionHelp(const OptionSpec& o) {
    const size_t indent = 23;
    const std::string head =
        std::string("  --") + o.name + (o.value ? std::string(" ") + o.value : std::string());
    std::string text = head.size() < indent ? head + std::string(indent - head.size(), ' ')
                                            : head + "\n" + std::string(indent, ' ');
    size_t column = indent;
    std::istringstream words(o.help);
    std::string word;
    for (bool first = true; words >> word; first = false) {
        if (!first && column + 1 + word.size() > 79) {
            text += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!first) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    return text + "\n";
}

std::string HelpText() {
    std::string text = kHelpHead;
    for (bool faults : {false, true}) {
        text += faults ? "\nFaults (for testing the link library):\n" : "\nOptions:\n";
        for (const OptionSpec& o : OptionTable()) {
            if (o.fault == faults) {
                text += OptionHelp(o);
            }
        }
    }
    return text + kHelpTail;
}

int Usage(const std::string& why) {
    std::fprintf(stderr, "unlocker-sim: %s\nTry 'unlocker-sim --help'.\n", why.c_str());
    return 2;
}

// 0 when the command line was taken, else the exit status after a message.
int Parse(int argc, char** argv, CommandLine& c) {
    const std::vector<OptionSpec>& table = OptionTable();
    std::vector<option> longOptions;
    for (size_t i = 0; i < table.size(); ++i) {
        longOptions.push_back({table[i].name, table[i].value ? required_argument : no_argument,
                               nullptr, static_cast<int>(1000 + i)});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    opterr = 0;
    int code;
    while ((code = getopt_long(argc, argv, "", longOptions.data(), nullptr)) != -1) {
        const size_t index = static_cast<size_t>(code - 1000);
        if (code < 1000 || index >= table.size()) {
            return Usage(std::string("unknown option or missing value: ") +
                         (optind > 0 && optind <= argc ? argv[optind - 1] : "?"));
        }
        const std::string error = table[index].apply(c, optarg);
        if (!error.empty()) {
            return Usage(error);
        }
        if (c.help) {
            return 0;
        }
    }
    if (optind < argc) {
        return Usage(std::string("unexpected argument: ") + argv[optind]);
    }
    if (c.options.linkPath.empty()) {
        return Usage("--link PATH is required");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine c;
    if (const int status = Parse(argc, argv, c); status != 0 || c.help) {
        if (c.help) {
            std::fputs(HelpText().c_str(), stdout);
        }
        return status;
    }
    unlocker_sim::Options& opts = c.options;

    // The store: the state file when it exists, else sample data; values
    // given on the command line win over the file's.
    if (!opts.statePath.empty() && access(opts.statePath.c_str(), F_OK) == 0) {
        std::string why;
        if (!unlocker_sim::LoadState(opts.statePath, opts, &why)) {
            std::fprintf(stderr, "unlocker-sim: %s\n", why.c_str());
            return 1;
        }
    } else {
        opts.groups = unlocker_sim::SampleGroups(c.groups, c.records, opts.labelSuffix);
    }
    opts.loadStateAtStart = false;
    if (c.battery) {
        opts.battery = *c.battery;
    }
    if (c.version) {
        opts.version = *c.version;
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
        const int sig = sigtimedwait(&signals, nullptr, &tick);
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
