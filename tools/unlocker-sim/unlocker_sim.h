// The simulated unlocker: serves one pseudo terminal and answers the
// unlocker's AT command set from an in-memory store of groups and records.
// Used by the unlocker-sim program and in-process by the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace unlocker_sim {

// All texts are code page 936 bytes, as on the wire.
struct LockRecord {
    std::string barcode;     // outdoor-unit barcode
    std::string model;       // the third field of a lock line
    std::string lockState;   // "1" not unlocked, "0" unlocked
    std::string authCode;    // authorization code
    std::string collectedAt; // collection time text
    std::string method;      // "1" scan, "2" wireless, "3" manual
};

struct Group {
    int number = 0;
    std::string label;
    std::string createdAt;
    std::vector<LockRecord> records;
};

// Faults that tests switch on to see how the link library copes.
struct Faults {
    bool silent = false;       // answers nothing at all
    int baud = 0;              // > 0: pace reply bytes at this rate, 10 bits a byte
    bool blankLine = false;    // CR LF before every reply
    bool missingOk = false;    // replies lack the closing OK line
    bool nulBytes = false;     // a NUL byte right before the closing OK line
    bool echo = false;         // echoes each command line before its reply
    bool refuseWrites = false; // write lines are answered with text before OK
    int hangUpAfter = -1;      // >= 0: close the line after answering N commands
    // Added: >= 0: close the line once this many reply bytes went out, even in
    // the middle of a reply (a device unplugged mid-reply).
    long long hangUpAfterBytes = -1;
};
// The counters behind hangUpAfter and hangUpAfterBytes start again from 0
// whenever SetFaults is called (and at Start).

struct Options {
    std::string linkPath;  // symbolic link to the pty created here, e.g. DIR/COM3
    std::string statePath; // loaded at Start when it exists, saved at Stop; empty: none
    std::string battery = "85";
    std::string version = "V2.1";
    std::vector<Group> groups;
    Faults faults;
    // Added: label of a group that a write line creates: the group number
    // followed by this text (code page 936; default "号仓库").
    std::string labelSuffix = "\xBA\xC5\xB2\xD6\xBF\xE2";
    // Added: false keeps Start from loading statePath (the caller loaded it
    // already); Stop still saves to it.
    bool loadStateAtStart = true;
};

// Sample store: `groups` groups numbered from 1 with `recordsPerGroup`
// records each, labels and barcodes of the real formats.
std::vector<Group> SampleGroups(int groups, int recordsPerGroup);
// Added: the same with labels made of the group number and `labelSuffix`.
std::vector<Group> SampleGroups(int groups, int recordsPerGroup, const std::string& labelSuffix);

// State file in code page 936. Return false and fill *error on failure.
bool LoadState(const std::string& path, Options& options, std::string* error);
bool SaveState(const std::string& path, const Options& options, std::string* error);

// Added: text conversion with glibc iconv; false for text that has no
// representation in the target encoding (nothing is dropped or replaced).
bool Utf8ToCp936(const std::string& utf8, std::string* cp936);
bool Cp936ToUtf8(const std::string& cp936, std::string* utf8);

// The master runs in packet mode: a purge by the client (tcflush) abandons
// the reply in progress and the commands sent before it. See README.md.
class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator(); // Stop()

    // Opens the pty, links it at linkPath and starts answering on a thread.
    bool Start(std::string* error);
    // Stops answering, removes the link and saves the state file (if any).
    void Stop();
    // Blocks until the simulator hung up or was stopped (for the CLI).
    void Wait();
    // Added: the same with a limit; true when it hung up or was stopped.
    bool WaitFor(int milliseconds);
    // Added: the last failure of Start or of the state save in Stop ("" if none).
    std::string LastError() const;

    std::string SlavePath() const;

    // Inspection and control for tests; safe while the simulator runs.
    std::string ReceivedBytes() const;                 // every byte received
    std::vector<std::string> ReceivedCommands() const; // each command line without CR LF
    void ClearReceived();
    std::vector<Group> Groups() const;
    std::int64_t LastSyncTime() const; // value of the last AT+ISYNCTIME, 0 if none
    void SetFaults(const Faults& faults);
    // The next replies to commands starting with `commandPrefix` are the raw
    // bytes given (OK line included, if wanted) instead of the store's answer.
    // An override stays until ClearReplyOverrides; setting the same prefix
    // again replaces it; of several matching prefixes the longest wins. An
    // overridden command is not carried out (the store stays as it was); the
    // faults still apply to the given bytes.
    void SetReplyOverride(const std::string& commandPrefix, const std::string& rawReply);
    void ClearReplyOverrides();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace unlocker_sim
