// The device operations over the linked library (quillon-cli, the tests
// of the transfer rules).
#pragma once

#include "transfer/unlocker_operations.h"

namespace transfer {

class LinkedUnlocker : public UnlockerOperations {
public:
    int Flush() override;
    int Write(const std::string& text) override;
    int WriteOneLock(const std::string& line) override;
    int ReadGroup(char* buffer, int size) override;
    int ReadByGroupExt(int group, char* buffer, int size) override;
    int ReadAllExt(char* buffer, int size) override;
    int FlushByGroup(int group) override;
    int DeleteGroup(int group) override;
};

} // namespace transfer
