// Unit tests of the simulator's sample data, state file and text conversion.
#include "tests/common/files.h"
#include "tests/unlocker-sim/sim_client.h"
#include "text/cp936.h"
#include "tools/unlocker-sim/unlocker_sim.h"

#include <cctype>
#include <fstream>
#include <gtest/gtest.h>

using namespace unlocker_sim;

namespace {

bool IsTimeText(const std::string& s) {
    // YYYY-MM-DD HH:MM:SS
    if (s.size() != 19) {
        return false;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool sep = (i == 4 || i == 7)     ? c == '-'
                         : (i == 10)            ? c == ' '
                         : (i == 13 || i == 16) ? c == ':'
                                                : std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!sep) {
            return false;
        }
    }
    return true;
}

using test_files::ReadFile;

} // namespace

// The simulator takes its command-line texts through text/; the default
// label is the same text as the converted one.
TEST(UnlockerSimText, ConvertsUtf8ToCp936AndBack) {
    const std::string cp936 = text::ToCp936("1号仓库");
    EXPECT_EQ(cp936, "1\xBA\xC5\xB2\xD6\xBF\xE2");
    EXPECT_EQ(text::ToUtf8(cp936), "1号仓库");
    EXPECT_EQ("1" + Options().labelSuffix, cp936);
}

TEST(UnlockerSimText, RefusesUnrepresentableText) {
    std::string out;
    EXPECT_FALSE(text::Utf8ToCp936("\xF0\x9F\x98\x80", out)); // an emoji: no code page 936 form
    EXPECT_FALSE(text::Utf8ToCp936("\xFF", out));             // not UTF-8
    // A tag character, which glibc's iconv drops without a word.
    EXPECT_FALSE(text::Utf8ToCp936("\xE5\x8F\xB7\xF3\xA0\x80\x81", out));
}

TEST(UnlockerSimSample, HasTheRealFormats) {
    const std::vector<Group> groups = SampleGroups(3, 20);
    ASSERT_EQ(groups.size(), 3u);
    for (size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        EXPECT_EQ(g.number, static_cast<int>(i) + 1);
        EXPECT_EQ(g.label, std::to_string(g.number) + "\xBA\xC5\xB2\xD6\xBF\xE2");
        EXPECT_TRUE(IsTimeText(g.createdAt)) << g.createdAt;
        ASSERT_EQ(g.records.size(), 20u);
        for (const LockRecord& r : g.records) {
            ASSERT_EQ(r.barcode.size(), 16u);
            for (char c : r.barcode) {
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z'))
                    << r.barcode;
            }
            EXPECT_TRUE(r.authCode.empty() || r.authCode.size() == 32u) << r.authCode;
            for (char c : r.authCode) {
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << r.authCode;
            }
            EXPECT_TRUE(r.lockState == "0" || r.lockState == "1");
            EXPECT_TRUE(r.method == "1" || r.method == "2" || r.method == "3");
            EXPECT_TRUE(IsTimeText(r.collectedAt)) << r.collectedAt;
            EXPECT_EQ(r.model.find(','), std::string::npos);
        }
    }
    // Deterministic: the same call gives the same data.
    EXPECT_EQ(SampleGroups(3, 20)[2].records[7].barcode, groups[2].records[7].barcode);
}

TEST(UnlockerSimState, SavesAndLoadsTheSameStore) {
    simtest::TempDir dir;
    Options a;
    a.battery = "42";
    a.version = "V9.9";
    a.groups = SampleGroups(2, 3);
    a.groups[1].createdAt = "2024-01-02 03:04:05, with a comma"; // last field may hold commas
    a.groups[1].records[0].method = "2,x";
    std::string error;
    ASSERT_TRUE(SaveState(dir / "state.txt", a, &error)) << error;

    const std::string text = ReadFile(dir / "state.txt");
    EXPECT_NE(text.find("battery=42\n"), std::string::npos);
    EXPECT_NE(text.find("G,1,1\xBA\xC5\xB2\xD6\xBF\xE2,"), std::string::npos);

    Options b;
    ASSERT_TRUE(LoadState(dir / "state.txt", b, &error)) << error;
    EXPECT_EQ(b.battery, "42");
    EXPECT_EQ(b.version, "V9.9");
    ASSERT_EQ(b.groups.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(b.groups[i].number, a.groups[i].number);
        EXPECT_EQ(b.groups[i].label, a.groups[i].label);
        EXPECT_EQ(b.groups[i].createdAt, a.groups[i].createdAt);
        ASSERT_EQ(b.groups[i].records.size(), 3u);
        for (size_t r = 0; r < 3; ++r) {
            const LockRecord& x = a.groups[i].records[r];
            const LockRecord& y = b.groups[i].records[r];
            EXPECT_EQ(x.barcode, y.barcode);
            EXPECT_EQ(x.model, y.model);
            EXPECT_EQ(x.lockState, y.lockState);
            EXPECT_EQ(x.authCode, y.authCode);
            EXPECT_EQ(x.collectedAt, y.collectedAt);
            EXPECT_EQ(x.method, y.method);
        }
    }
}

TEST(UnlockerSimState, ReportsBadFilesWithTheLine) {
    simtest::TempDir dir;
    {
        std::ofstream out(dir / "bad.txt");
        out << "# comment\r\nbattery=50\r\nG,1,label,now\r\nL,2,A,B,1,,t,1\r\n";
    }
    Options o;
    std::string error;
    EXPECT_FALSE(LoadState(dir / "bad.txt", o, &error));
    EXPECT_NE(error.find(":4:"), std::string::npos) << error;
    EXPECT_EQ(o.battery, "85"); // untouched on failure

    EXPECT_FALSE(LoadState(dir / "missing.txt", o, &error));

    Options withComma;
    withComma.groups = SampleGroups(1, 0);
    withComma.groups[0].label = "a,b";
    EXPECT_FALSE(SaveState(dir / "out.txt", withComma, &error));
}

// A CR that does not end a line has no place in the store: the wire would
// split the field there, and the save could not write it back. It is refused
// at load with the line, so whatever loads also saves.
TEST(UnlockerSimState, RefusesABareCrSoThatWhatLoadsSavesBack) {
    simtest::TempDir dir;
    const std::string bad[] = {
        "G,1,la\rbel,2024-01-01 00:00:00\n",
        "battery=8\r5\n",
        "version=V2.1\r\r\n",
        "G,1,a,t\nL,1,A\rB,M,1,,t,1\n",
        "G,1,a,t\nL,1,A,M,1,,t,1\r",
    };
    for (const std::string& text : bad) {
        {
            std::ofstream out(dir / "cr.txt", std::ios::binary);
            out << text;
        }
        Options o;
        std::string error;
        EXPECT_FALSE(LoadState(dir / "cr.txt", o, &error)) << text;
        EXPECT_NE(error.find("CR"), std::string::npos) << error;
    }

    // Line ends of either kind, and commas in the fields that run to the end
    // of their line: loaded, saved and loaded again unchanged.
    const std::string good = "battery=50\r\nversion=V1\nG,3,a,t,with,commas\r\n"
                             "L,3,A,M,1,,t,1,x\n# note\r\n\r\n";
    {
        std::ofstream out(dir / "good.txt", std::ios::binary);
        out << good;
    }
    Options first;
    std::string error;
    ASSERT_TRUE(LoadState(dir / "good.txt", first, &error)) << error;
    ASSERT_TRUE(SaveState(dir / "saved.txt", first, &error)) << error;
    Options second;
    ASSERT_TRUE(LoadState(dir / "saved.txt", second, &error)) << error;
    EXPECT_EQ(second.battery, "50");
    EXPECT_EQ(second.version, "V1");
    ASSERT_EQ(second.groups.size(), 1u);
    EXPECT_EQ(second.groups[0].createdAt, "t,with,commas");
    ASSERT_EQ(second.groups[0].records.size(), 1u);
    EXPECT_EQ(second.groups[0].records[0].method, "1,x");
}
