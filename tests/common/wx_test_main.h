// What the one main of the GUI test programs (wx_test_main.cpp) offers them:
// wx runs with a test application named as the program, and a failed wx
// assertion is printed and recorded here instead of shown in a dialog that
// nobody answers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wx_test {

// The wx assertion failures recorded since the last ResetAssertions.
const std::vector<std::string>& Assertions();
void ResetAssertions();

// For a program in which any wx assertion fails the run: registered with
// ::testing::AddGlobalTestEnvironment, it fails the run at the end when one
// was recorded.
class AssertionsFailTheRun : public ::testing::Environment {
public:
    void TearDown() override;
};

} // namespace wx_test
