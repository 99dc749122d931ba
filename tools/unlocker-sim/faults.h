// Faults that tests switch on to see how the link library copes, and the
// shaping of reply bytes by them.
#pragma once

#include <string>

namespace unlocker_sim {

struct Faults {
    bool silent = false;       // answers nothing at all
    int baud = 0;              // > 0: pace reply bytes at this rate, 10 bits a byte
    bool blankLine = false;    // CR LF before every reply
    bool missingOk = false;    // replies lack the closing OK line
    bool nulBytes = false;     // a NUL byte right before the closing OK line
    bool echo = false;         // echoes each command line before its reply
    bool refuseWrites = false; // write lines are answered with text before OK
    int hangUpAfter = -1;      // >= 0: close the line after answering N commands
    // A hang-up leaves the link behind, as a killed simulator leaves its
    // entry, or a serial adapter its device node when the unlocker behind it
    // goes away: the port's name stays, the line is dead.
    bool leaveLinkOnHangUp = false;
    // >= 0: close the line once this many reply bytes went out, even in the
    // middle of a reply (a device unplugged mid-reply).
    long long hangUpAfterBytes = -1;
    // >= 0: answers nothing (and carries nothing out) from the command after
    // this many on: an unlocker that stops answering mid-operation.
    int silentAfter = -1;
    // > 0: every n-th write line is carried out but its answer is lost on
    // the way, as seen through a flaky relay.
    int loseWriteAnswerEvery = 0;
};
// The counters behind hangUpAfter, hangUpAfterBytes, silentAfter and
// loseWriteAnswerEvery start again from 0 whenever the faults are set (and at
// start).

// The bytes that go out for `reply`, the answer to the received `rawLine`:
// the echo, then the blank line, then the reply with its closing OK line
// dropped (missingOk) or a NUL put before it (nulBytes). Silence, pacing and
// hang-ups are the serving loop's.
std::string ShapeReply(const std::string& rawLine, std::string reply, const Faults& faults);

} // namespace unlocker_sim
