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
};

struct Options {
    std::string linkPath;  // symbolic link to the pty created here, e.g. DIR/COM3
    std::string statePath; // loaded at Start when it exists, saved at Stop; empty: none
    std::string battery = "85";
    std::string version = "V2.1";
    std::vector<Group> groups;
    Faults faults;
};

// Sample store: `groups` groups numbered from 1 with `recordsPerGroup`
// records each, labels and barcodes of the real formats.
std::vector<Group> SampleGroups(int groups, int recordsPerGroup);

// State file in code page 936. Return false and fill *error on failure.
bool LoadState(const std::string& path, Options& options, std::string* error);
bool SaveState(const std::string& path, const Options& options, std::string* error);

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

    std::string SlavePath() const;

    // Inspection and control for tests; safe while the simulator runs.
    std::string ReceivedBytes() const;              // every byte received
    std::vector<std::string> ReceivedCommands() const; // each command line without CR LF
    void ClearReceived();
    std::vector<Group> Groups() const;
    std::int64_t LastSyncTime() const; // value of the last AT+ISYNCTIME, 0 if none
    void SetFaults(const Faults& faults);
    // The next replies to commands starting with `commandPrefix` are the raw
    // bytes given (OK line included, if wanted) instead of the store's answer.
    void SetReplyOverride(const std::string& commandPrefix, const std::string& rawReply);
    void ClearReplyOverrides();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace unlocker_sim
