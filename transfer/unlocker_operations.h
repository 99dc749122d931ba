// The device operations that move records between the operator and the
// unlocker. The program implements them over the library it loads at run time
// (each export looked up at each call, -1 when missing), quillon-cli and the
// tests over the linked library. Results are the library's.
#pragma once

#include <string>

namespace transfer {

class UnlockerOperations {
public:
    virtual ~UnlockerOperations() = default;

    virtual int Flush() = 0;
    virtual int Write(const std::string& text) = 0;
    // One write line: 0 when the unlocker answered a bare OK, more when it
    // answered with text (refused), -1 without an answer, -2 without a port.
    virtual int WriteOneLock(const std::string& line) = 0;
    virtual int ReadGroup(char* buffer, int size) = 0;
    virtual int ReadByGroupExt(int group, char* buffer, int size) = 0;
    // Every record of every group (vaultix_read_ext).
    virtual int ReadAllExt(char* buffer, int size) = 0;
    virtual int FlushByGroup(int group) = 0;
    virtual int DeleteGroup(int group) = 0;
};

} // namespace transfer
