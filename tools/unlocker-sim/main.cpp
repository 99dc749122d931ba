// unlocker-sim: the simulated unlocker as a program. See --help and README.md.
#include "tools/unlocker-sim/unlocker_sim.h"

#include "text/cp936.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Used as the app description, which HelpLayout prints first, before the option groups and
// kHelpTail.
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
    // Records per sample group, 10 unless --records is given.
    int records = 10;
    std::optional<std::string> battery; // override the state file's
    std::optional<std::string> version;
    // Set when --help was printed; main then exits with status 0.
    bool help = false;
};

using Take = std::function<void(const std::string&)>;

// A refused value: the message for the usage line.
[[noreturn]] void Refuse(const std::string& why) {
    // Thrown from inside a parse callback. Parse catches it as a CLI::ParseError and turns it into
    // the usage message with exit status 2.
    throw CLI::ValidationError(why);
}

// A whole-string base-10 count in [0, 1000000]: "12" gives 12, while "12x", "", "-1" and "2000000"
// are refused. errno catches strtol's overflow, and `value` is left untouched on failure.
bool ParseCount(const std::string& text, int* value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < 0 || v > 1000000) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

// The callback writes straight into `field`, which must outlive parsing; here the fields belong to
// the CommandLine that main owns.
Take Count(const char* option, int& field) {
    return [option, &field](const std::string& value) {
        if (!ParseCount(value, &field)) {
            Refuse(std::string(option) + " needs a count");
        }
    };
}

// A text for the wire: UTF-8 converted to code page 936, refused when it does
// not convert unchanged or holds a byte in `forbidden` (the state file could
// not save it back).
Take Text(const char* option, const char* forbidden, std::function<std::string&()> field) {
    // `field` is a function, so an optional target is emplaced only when the option is actually
    // given and its value passes both checks.
    return [option, forbidden, field](const std::string& value) {
        std::string cp936;
        if (!text::Utf8ToCp936(value, cp936)) {
            Refuse(std::string(option) + " is not UTF-8 text that code page 936 can hold");
        }
        // The search runs on the converted code page 936 bytes, because those are what the state
        // file saves.
        if (cp936.find_first_of(forbidden) != std::string::npos) {
            Refuse(std::string(option) + " may not hold a line break" +
                   (std::strchr(forbidden, ',') ? " or a comma" : ""));
        }
        field() = cp936;
    };
}

// The help's layout: the head (usage and description), each group of options
// with its help beside the name column and wrapped at 79 columns, the tail.
class HelpLayout : public CLI::Formatter {
public:
    // Descriptions start at this column; make_option_desc counts from it when wrapping.
    static constexpr std::size_t kNameColumn = 23;

    HelpLayout() { column_width(kNameColumn); }

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        std::string text = app->get_description();
        // Options are shown one group at a time, in the order get_groups gives, each with only its
        // own options.
        for (const std::string& group : app->get_groups()) {
            text += make_group(group, false, app->get_options([&group](const CLI::Option* o) {
                return o->get_group() == group;
            }));
        }
        return text + app->get_footer();
    }

    std::string make_option_desc(const CLI::Option* option) const override {
        std::string text;
        std::size_t column = kNameColumn;
        std::istringstream words(option->get_description());
        std::string word;
        for (bool first = true; words >> word; first = false) {
            // A word wraps when it would pass column 79: at column 75, a 5-letter word needs 75 +
            // 1 + 5 = 81, so it starts a new line.
            if (!first && column + 1 + word.size() > 79) {
                text += '\n';
                column = kNameColumn;
            } else if (!first) {
                text += ' ';
                ++column;
            }
            text += word;
            column += word.size();
        }
        return text;
    }
};

// Exit status 2 marks a command-line error, kept apart from status 1 for failures at run time.
int Usage(const std::string& why) {
    std::fprintf(stderr, "unlocker-sim: %s\nTry 'unlocker-sim --help'.\n", why.c_str());
    return 2;
}

// What is left over after the options: an unknown option (or one without its
// value) first, else the first stray argument.
std::string LeftOver(const std::vector<std::string>& extras) {
    // A lone "-" is not taken as an option. The caller passes a non-empty list, so front() is
    // always valid.
    for (const std::string& arg : extras) {
        if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option or missing value: " + arg;
        }
    }
    return "unexpected argument: " + extras.front();
}

// 0 when the command line was taken (--help prints the help), else the exit
// status after a message.
int Parse(int argc, char** argv, CommandLine& c) {
    CLI::App app(kHelpHead, "unlocker-sim");
    app.formatter(std::make_shared<HelpLayout>());
    app.footer(kHelpTail);
    // Unknown options and stray arguments land in remaining() instead of throwing, and LeftOver
    // words the message for them.
    app.allow_extras();
    // As the options are met, the last of a repeated one winning.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // trigger_on_parse runs each callback as its option is met, so a repeated option simply
    // overwrites the earlier value.
    const auto value = [&app](const char* name, const char* valueName, const char* help,
                              Take take) {
        return app.add_option_function<std::string>(name, std::move(take), help)
            ->type_name(valueName)
            ->trigger_on_parse();
    };
    unlocker_sim::Faults& faults = c.options.faults;

    // Removes the default help flag; it is added again further down, so that it lists after the
    // options before it.
    app.set_help_flag(); // listed after the other options, below
    value("--link", "PATH",
          "symbolic link to the pseudo terminal (required); a stale link there is replaced, "
          "anything else is left alone",
          [&c](const std::string& v) { c.options.linkPath = v; });
    value("--state", "FILE", "load the store from FILE when it exists, save it there on exit",
          [&c](const std::string& v) { c.options.statePath = v; });
    value("--groups", "N", "sample store of N groups (when no state file exists)",
          Count("--groups", c.groups));
    value("--records", "N", "records per sample group (default 10)", Count("--records", c.records));
    // Emplaced only when given, so the state file's battery is overridden only by an explicit
    // value.
    value("--battery", "V", "battery value (default 85)",
          Text("--battery", "\r\n", [&c]() -> std::string& { return c.battery.emplace(); }));
    value("--version", "V", "version text (default V2.1)",
          Text("--version", "\r\n", [&c]() -> std::string& { return c.version.emplace(); }));
    value("--label", "TEXT",
          "label of sample groups and of groups that a write line creates: the group number "
          "then TEXT (default 号仓库)",
          Text("--label", ",\r\n", [&c]() -> std::string& { return c.options.labelSuffix; }));
    app.set_help_flag("--help", "this text");

    const char* const kFaults = "Faults (for testing the link library)";
    app.add_flag("--silent", faults.silent, "answer nothing at all")->group(kFaults);
    value("--baud", "N", "pace reply bytes at N baud (10 bits a byte)",
          [&faults](const std::string& v) {
              // ParseCount accepts 0, so a zero rate is refused here separately.
              if (!ParseCount(v, &faults.baud) || faults.baud <= 0) {
                  Refuse("--baud needs a rate above 0");
              }
          })
        ->group(kFaults);
    app.add_flag("--blank-line", faults.blankLine, "CR LF before every reply")->group(kFaults);
    app.add_flag("--missing-ok", faults.missingOk, "leave out the closing OK line")->group(kFaults);
    app.add_flag("--nul", faults.nulBytes, "a NUL byte right before the closing OK line")
        ->group(kFaults);
    app.add_flag("--echo", faults.echo, "echo each command line (with CR LF) before its reply")
        ->group(kFaults);
    app.add_flag("--refuse-writes", faults.refuseWrites,
                 "answer write lines with \"+IWRITELOCK: FULL\" before OK")
        ->group(kFaults);
    // Left at -1 (off) unless given; Count stores any count from 0 up.
    value("--hang-up-after", "N", "hang up after answering N commands",
          Count("--hang-up-after", faults.hangUpAfter))
        ->group(kFaults);
    value("--hang-up-after-bytes", "N", "hang up once N reply bytes went out (mid-reply)",
          [&faults](const std::string& v) {
              // Parsed into an int first because ParseCount takes int*; the value then widens into
              // the long long field.
              int bytes = 0;
              if (!ParseCount(v, &bytes)) {
                  Refuse("--hang-up-after-bytes needs a count");
              }
              faults.hangUpAfterBytes = bytes;
          })
        ->group(kFaults);
    value("--silent-after", "N", "answer (and carry out) nothing from the command after N on",
          Count("--silent-after", faults.silentAfter))
        ->group(kFaults);
    value("--lose-write-answer-every", "N",
          "carry out every N-th write line but send no answer to it",
          Count("--lose-write-answer-every", faults.loseWriteAnswerEvery))
        ->group(kFaults);

    // Errors thrown by the callbacks surface here as ParseError as well.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        c.help = true;
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        return Usage(e.what());
    }
    if (!app.remaining().empty()) {
        return Usage(LeftOver(app.remaining()));
    }
    // Checked after parsing, because no option marks --link as required.
    if (c.options.linkPath.empty()) {
        return Usage("--link PATH is required");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine c;
    // A nonzero status is a usage error already printed; c.help means the help was printed and the
    // exit is 0.
    if (const int status = Parse(argc, argv, c); status != 0 || c.help) {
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
        // Sample data is used when no state path was given or the file does not exist yet.
        opts.groups = unlocker_sim::SampleGroups(c.groups, c.records, opts.labelSuffix);
    }
    // The store is already filled here, from the file or the sample.
    opts.loadStateAtStart = false;
    // Applied after loading, so the command line wins over the state file.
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
    // Blocked before the Simulator starts, so the serving thread inherits the mask and
    // sigtimedwait below is the only place these signals are taken.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Ignoring SIGPIPE makes a write to a closed peer return an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    // Copied now because opts is moved into the Simulator on the next line.
    const std::string linkPath = opts.linkPath;
    unlocker_sim::Simulator sim(std::move(opts));
    std::string why;
    if (!sim.Start(&why)) {
        std::fprintf(stderr, "unlocker-sim: %s\n", why.c_str());
        return 1;
    }
    // The flush makes the announcement line reach a script reading through a pipe at once, where
    // stdout would otherwise stay buffered.
    std::printf("unlocker-sim: serving %s at %s\n", sim.SlavePath().c_str(), linkPath.c_str());
    std::fflush(stdout);

    bool hungUp = false;
    for (;;) {
        // The loop checks signals and the simulator every 100 ms; on timeout, sigtimedwait returns
        // -1 and the loop goes on.
        timespec tick{0, 100 * 1000 * 1000};
        const int sig = sigtimedwait(&signals, nullptr, &tick);
        if (sig == SIGINT || sig == SIGTERM) {
            break;
        }
        // A true result from WaitFor(0) is taken as the serving loop having ended by a hang-up
        // fault.
        if (sim.WaitFor(0)) {
            hungUp = true;
            break;
        }
    }
    // Stop runs on every way out of the loop, by signal or by hang-up.
    sim.Stop();
    if (hungUp) {
        std::fprintf(stderr, "unlocker-sim: hung up as asked (--hang-up-after...)\n");
    }
    const std::string error = sim.LastError();
    // Any error recorded by the simulator makes the exit status 1, even after a requested hang-up.
    if (!error.empty()) {
        std::fprintf(stderr, "unlocker-sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
