// The transfer rules that the program and quillon-cli share, over the linked
// library against a simulated unlocker.
#include "tests/linklib/sim_fixture.h"
#include "transfer/linked_unlocker.h"
#include "transfer/transfers.h"

#include <gtest/gtest.h>

namespace {

using unlocker_sim::Group;

class TransferTest : public SimulatedPorts {
protected:
    unlocker_sim::Simulator& Start(std::vector<Group> groups) {
        unlocker_sim::Options options;
        options.groups = std::move(groups);
        unlocker_sim::Simulator& sim = AddUnlocker(3, std::move(options));
        ConnectQuietly();
        sim.ClearReceived();
        return sim;
    }

    static records::LockRecord Record(const std::string& barcode) {
        records::LockRecord record;
        record.group = "1";
        record.barcode = barcode;
        record.lockState = records::LockStateText("1");
        record.authCode = "0123456789ABCDEF0123456789ABCDEF";
        return record;
    }

    transfer::LinkedUnlocker m_unlocker;
};

TEST_F(TransferTest, AWriteFlushesTheGroupFirstStopsWhenTheFlushGetsNoAnswerAndReadsTheGroupBack) {
    struct Case {
        const char* name;
        bool flushAnswered;
        bool refuseWrites;
        std::vector<std::string> commands;
        bool succeeded;
        int accepted;
        int stored; // records the group holds afterwards; -1: not checked
    };
    const std::string line1 = "AT+IWRITELOCK=1,WB1,0,1,0123456789ABCDEF0123456789ABCDEF";
    const std::string line2 = "AT+IWRITELOCK=1,WB2,0,1,0123456789ABCDEF0123456789ABCDEF";
    const Case cases[] = {
        {"answered",
         true,
         false,
         {"AT+IFLUSHGROUP=1", line1, line2, "AT+IREADLOCK2=1"},
         true,
         2,
         2},
        {"flush unanswered", false, false, {"AT+IFLUSHGROUP=1"}, false, 0, 4},
        {"lines refused",
         true,
         true,
         {"AT+IFLUSHGROUP=1", line1, line2, "AT+IREADLOCK2=1"},
         false,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlocker_sim::Simulator& sim = Start(unlocker_sim::SampleGroups(1, 4));
        if (!c.flushAnswered)
            sim.SetReplyOverride("AT+IFLUSHGROUP", "");
        unlocker_sim::Faults faults;
        faults.refuseWrites = c.refuseWrites;
        sim.SetFaults(faults);
        const transfer::WriteOutcome outcome =
            transfer::WriteGroup(m_unlocker, 1, {Record("WB1"), Record("WB2")});
        EXPECT_EQ(sim.ReceivedCommands(), c.commands);
        EXPECT_EQ(outcome.flushFailed, !c.flushAnswered);
        EXPECT_EQ(outcome.Succeeded(), c.succeeded);
        EXPECT_EQ(outcome.accepted, c.accepted);
        EXPECT_EQ(outcome.sent, c.flushAnswered ? 2 : 0);
        if (c.stored >= 0) {
            EXPECT_EQ(sim.Groups()[0].records.size(), static_cast<std::size_t>(c.stored));
        }
        TearDown();
        SetUp();
    }
}

// The read-back is compared by barcode: a record the unlocker refused is
// one barcode missing, and the message names it.
TEST_F(TransferTest, TheReadBackNamesWhatIsMissingExtraOrChanged) {
    const std::string other = "FFFFFFFFFFFFFFFF0000000000000000";
    struct Case {
        const char* name;
        std::vector<unlocker_sim::LockRecord> before; // in group 1; the flush keeps them
        std::string overridePrefix, overrideReply;    // of one write line
        std::vector<std::string> missing, extra, changed;
        std::string named;
    };
    const Case cases[] = {
        {"record 2 of 4 refused",
         {},
         "AT+IWRITELOCK=1,WB2,",
         "+IWRITELOCK: FULL\r\nOK\r\n",
         {"WB2"},
         {},
         {},
         "\n缺少：WB2"},
        {"the group was not emptied",
         {{"OLD1", "-", "1", "", "2024-05-06 09:24:00", "1"},
          {"OLD2", "-", "1", "", "2024-05-06 09:24:00", "1"}},
         "",
         "",
         {},
         {"OLD1", "OLD2"},
         {},
         "\n多出：OLD1, OLD2"},
        {"one kept with another code",
         {{"WB3", "-", "1", other, "2024-05-06 09:24:00", "1"}},
         "AT+IWRITELOCK=1,WB3,",
         "OK\r\n",
         {},
         {},
         {"WB3"},
         "\n不同：WB3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Group group;
        group.number = 1;
        group.records = c.before;
        unlocker_sim::Simulator& sim = Start({group});
        sim.SetReplyOverride("AT+IFLUSHGROUP", "OK\r\n"); // answered, nothing emptied
        if (!c.overridePrefix.empty())
            sim.SetReplyOverride(c.overridePrefix, c.overrideReply);
        const transfer::WriteOutcome outcome = transfer::WriteGroup(
            m_unlocker, 1, {Record("WB1"), Record("WB2"), Record("WB3"), Record("WB4")});
        EXPECT_FALSE(outcome.Succeeded());
        EXPECT_EQ(outcome.missingBarcodes, c.missing);
        EXPECT_EQ(outcome.extraBarcodes, c.extra);
        EXPECT_EQ(outcome.changedBarcodes, c.changed);
        const std::string text = transfer::WriteProblemText(outcome, 1);
        EXPECT_NE(text.find("缺少 " + std::to_string(c.missing.size()) + " 条，多出 " +
                            std::to_string(c.extra.size()) + " 条，不同 " +
                            std::to_string(c.changed.size()) + " 条" + c.named),
                  std::string::npos)
            << text;
        TearDown();
        SetUp();
    }
}

TEST_F(TransferTest, ReadsGiveTheGroupsAndTheRecordsWithTheUnreadableLinesCounted) {
    unlocker_sim::Simulator& sim = Start(unlocker_sim::SampleGroups(2, 3));
    const transfer::GroupListRead groups = transfer::ReadGroupList(m_unlocker);
    ASSERT_TRUE(groups.status.Ok());
    ASSERT_EQ(groups.groups.size(), 2u);
    EXPECT_EQ(groups.groups[1].number, 2);

    sim.SetReplyOverride("AT+IREADLOCK", "1,WB1,m,1,CODE,2026-01-01 10:00:00,0\r\nnot a record\r\n"
                                         "1,WB2,m,0,CODE,2026-01-01 10:00:00,1\r\n,,\r\nOK\r\n");
    const transfer::GroupRecordsRead records = transfer::ReadGroupRecords(m_unlocker, 1);
    ASSERT_TRUE(records.status.Ok());
    ASSERT_EQ(records.rows.size(), 2u);
    EXPECT_EQ(records.rows[1].barcode, "WB2");
    EXPECT_EQ(records.unreadableLines, 2u);
}

TEST(BatteryText, ShowsTheFieldReadAsACIntegerFromZeroToHundred) {
    const std::pair<const char*, const char*> cases[] = {
        {"85", "85%"}, {"100", "100%"}, {"0", "0%"},   {"101", "---"},
        {"-1", "---"}, {"abc", "0%"},   {" 7x", "7%"}, {"99999999999", "---"},
    };
    for (const auto& [field, shown] : cases)
        EXPECT_EQ(transfer::BatteryText(field), shown) << field;
}

} // namespace
