// main() of the wine tests that run as one CTest test: where the twin's wine
// cannot run at all, the whole test is skipped with the reason (status 77);
// otherwise every case runs, and any failure fails it (a pattern for skipped
// cases could hide one).
#include "tests/win32/wine_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const std::string why = wine_runner::WhyWineCannotRun(wine_runner::BuildSettings());
        !why.empty()) {
        std::printf("skipped: %s\n", why.c_str());
        return 77;
    }
    return RUN_ALL_TESTS();
}
