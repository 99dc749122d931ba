// The record view and the record history, on a real window against the
// simulated unlocker and a real archive file: what each operation leaves in
// the archive, a group deleted by mistake put back from the history view,
// and an archive that cannot be used, which stops nothing and is told once.
#include "gui_view_fixture.h"

#include "history/archive.h"
#include "history/history_keeper.h"
#include "history/history_view.h"
#include "tests/common/files.h"
#include "transfer/operator_texts.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/choice.h>
#include <wx/listctrl.h>

namespace {

using history::Action;

unlocker_sim::Group ThreeRecords(int number) {
    return SimGroup(number, {SimRecord(Barcode(number * 10 + 1), "1", AuthCode(1)),
                             SimRecord(Barcode(number * 10 + 2), "0", ""),
                             SimRecord(Barcode(number * 10 + 3), "0", AuthCode(3), "2")});
}

// What a snapshot says, in a form the checks compare.
struct Seen {
    Action action;
    std::optional<int> group;
    std::vector<std::string> barcodes;
    int sent = -1;
    int accepted = -1;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << history::ActionText(s.action) << " group " << s.group.value_or(-1) << " sent " << s.sent
        << "/" << s.accepted << " barcodes " << ::testing::PrintToString(s.barcodes);
}

std::vector<std::string> Barcodes(std::initializer_list<int> numbers) {
    std::vector<std::string> result;
    for (int n : numbers)
        result.push_back(Barcode(n));
    return result;
}

class HistoryTest : public RecordViewTest {
protected:
    // Every snapshot of the rig's archive, newest first.
    std::vector<Seen> Snapshots() {
        history::Archive archive(m_rig.ArchivePath());
        std::vector<Seen> result;
        for (const history::Snapshot& listed : archive.List({})) {
            const history::Snapshot s = *archive.Load(listed.id);
            Seen seen{s.action, s.group, {}, s.sent, s.accepted};
            for (const records::LockRecord& r : s.records)
                seen.barcodes.push_back(r.barcode);
            result.push_back(seen);
        }
        return result;
    }
    void AnswerFile(const std::string& path) {
        prompts::SetFileHandler([path](const prompts::FileRequest&) { return wxString(path); });
    }
    std::unique_ptr<history::Archive> m_holder;
};

TEST_F(HistoryTest, EveryOperationLeavesItsSnapshotAndIdenticalReadsOneOnly) {
    Start({ThreeRecords(1), ThreeRecords(2)});
    View()->RefreshFromUnlocker(); // the same group read again: not stored again
    WriteAnsweringYes();
    const std::string exported = m_rig.Dir() + "/out.txt";
    AnswerFile(exported);
    View()->OnSaveToFile();
    test_files::WriteFile(m_rig.Dir() + "/in.txt", "1," + Barcode(91) + ",0,1,\r\n");
    AnswerFile(m_rig.Dir() + "/in.txt");
    View()->OnImportAuthCodes();
    // The imported row is unsaved work: discard it, then delete the group,
    // which is read again first since the list is not the unlocker's copy.
    m_rig.Answers() = {prompts::Answer::Yes, prompts::Answer::Yes};
    View()->OnDeleteGroup();
    m_rig.Answers() = {prompts::Answer::Yes};
    View()->OnDeleteAllGroups();
    EXPECT_EQ(m_rig.Unexpected(), 0);
    EXPECT_TRUE(m_rig.Sim().Groups().empty());

    const std::vector<Seen> expected = {
        {Action::Deleted, 2, Barcodes({21, 22, 23})},
        {Action::Read, 2, Barcodes({21, 22, 23})}, // the first group after the deletion
        {Action::Deleted, 1, Barcodes({11, 12, 13})},
        {Action::Imported, 1, Barcodes({91})},
        {Action::Exported, 1, Barcodes({11, 12, 13})},
        {Action::Written, 1, Barcodes({11, 12, 13}), 3, 3},
        {Action::Read, 1, Barcodes({11, 12, 13})},
    };
    EXPECT_EQ(Snapshots(), expected);

    history::Archive archive(m_rig.ArchivePath());
    const std::vector<history::Snapshot> listed = archive.List({});
    ASSERT_EQ(listed.size(), expected.size());
    EXPECT_EQ(listed[3].filePath, m_rig.Dir() + "/in.txt");
    EXPECT_EQ(listed[4].filePath, exported);
    EXPECT_EQ(listed[6].port, "");
    EXPECT_EQ(listed[6].label, Cp("1号仓库"));
    EXPECT_EQ(listed[6].groupCreated, "2024-05-06 09:22:17");
    // Every cell as it was read, the collection method included.
    const history::Snapshot firstRead = *archive.Load(listed[6].id);
    EXPECT_EQ(firstRead.records[2].collectionMethod, Cp("无线读取"));
    EXPECT_EQ(firstRead.records[2].authCode, AuthCode(3));
}

// The copy kept before 删除分组 is what the unlocker held, on disk before the
// deletion is sent; when it cannot be, or is incomplete, or nothing is kept,
// the operator is asked knowing so, with No as the default.
TEST_F(HistoryTest, TheCopyKeptBeforeADeletionIsWhatTheUnlockerHeld) {
    const std::string question =
        "确定要删除选中的分组吗？删除分组会同时删除该分组中存储的所有电子锁记录！";
    struct Case {
        const char* what;
        std::function<void()> before; // after the group was read
        std::vector<prompts::Answer> answers;
        std::vector<std::string> questions; // asked about the deletion
        bool deleted;
        std::vector<std::string> kept; // barcodes of the copy; empty: none kept
    };
    const Case cases[] = {
        {"after an import and an export of the list",
         [this] {
             test_files::WriteFile(m_rig.Dir() + "/in.txt", "3," + Barcode(91) + ",0,1,\r\n");
             AnswerFile(m_rig.Dir() + "/in.txt");
             View()->OnImportAuthCodes();
             AnswerFile(m_rig.Dir() + "/out.txt");
             View()->OnSaveToFile();
         },
         {prompts::Answer::Yes},
         {question},
         true,
         Barcodes({31, 32, 33})},
        {"with a line that cannot be read",
         [this] {
             m_rig.Sim().SetReplyOverride("AT+IREADLOCK2=3",
                                          "3," + Barcode(31) +
                                              ",-,1,,2024-05-06 09:24:00,1\r\n3,short\r\nOK\r\n");
             Forget();
             View()->RefreshFromUnlocker(); // the list is not the whole group
         },
         {prompts::Answer::Yes},
         {question + "\n有 1 行记录无法识别：存入历史记录的副本不完整，删除后这些记录将无法恢复！"},
         true,
         Barcodes({31})},
        {"the archive fails when the copy is stored",
         [this] {
             m_holder = std::make_unique<history::Archive>(m_rig.ArchivePath());
             m_holder->Db().Execute("BEGIN EXCLUSIVE");
         },
         {prompts::Answer::Yes, prompts::Answer::No},
         {question, "删除前无法存入历史记录：database is locked\n"
                    "删除后将无法从历史记录恢复！仍要删除吗？"},
         false,
         {}},
        {"no history kept",
         [] { history_keeper::Close(); },
         {prompts::Answer::Yes},
         {question + "\n历史记录不可用，删除前不会保存任何副本（历史记录已关闭）"},
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start({ThreeRecords(3)});
        c.before();
        Forget();
        m_rig.Answers() = {c.answers.begin(), c.answers.end()};
        View()->OnDeleteGroup();
        std::vector<std::string> asked;
        for (const Prompt& prompt : m_rig.Prompts()) {
            if (prompt.buttons == prompts::Buttons::Ok)
                continue;
            asked.push_back(prompt.text);
            EXPECT_TRUE(prompt.defaultNo) << prompt.text;
        }
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(ChangingCommands().empty(), !c.deleted);
        m_holder.reset();
        std::vector<std::string> kept;
        for (const Seen& seen : Snapshots())
            if (seen.action == Action::Deleted)
                kept = seen.barcodes;
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(m_rig.Unexpected(), 0);
        m_rig.Stop();
    }
}

// A restore of a group that cannot be read now (no unlocker) is no copy of
// the unlocker's: its write warns, with No as the default.
TEST_F(HistoryTest, ARestoreNeverPassesForTheUnlockersCopy) {
    Start({ThreeRecords(4)});
    history::Archive archive(m_rig.ArchivePath());
    const history::Snapshot read = *archive.Load(archive.List({}).at(0).id);
    LibraryDisconnect();
    View()->RefreshFromUnlocker(); // the group list cannot be read
    ASSERT_EQ(View()->GetGroupCombo()->GetCount(), 0u);
    ASSERT_TRUE(View()->RestoreSnapshot(read));
    EXPECT_EQ(View()->Origin().Kind(), records::Origin::Restored);
    EXPECT_TRUE(View()->HasUnsavedChanges());
    LibraryConnect();
    Forget();
    m_rig.Answers() = {prompts::Answer::No};
    View()->OnWriteToUnlocker();
    ASSERT_EQ(m_rig.Prompts().size(), 1u);
    EXPECT_NE(m_rig.Prompts()[0].text.find("无法读取解锁器中该分组现有的记录"), std::string::npos)
        << m_rig.Prompts()[0].text;
    EXPECT_TRUE(m_rig.Prompts()[0].defaultNo);
    EXPECT_TRUE(ChangingCommands().empty());
}

TEST_F(HistoryTest, AGroupDeletedByMistakeIsPutBackFromTheHistoryView) {
    Start({ThreeRecords(4), ThreeRecords(5)});
    const std::vector<records::LockRecord> before = View()->GetRecords();
    m_rig.Answers() = {prompts::Answer::Yes};
    View()->OnDeleteGroup();
    ASSERT_EQ(m_rig.Sim().Groups().size(), 1u);

    auto* historyView = new CHistoryView(m_rig.Frame());
    historyView->OnInitialUpdate();
    historyView->SetRestoreHandler(
        [this](const history::Snapshot& s) { View()->RestoreSnapshot(s); });
    // Found by a part of one of its barcodes; the newest match is the
    // snapshot taken before the deletion.
    historyView->GetSearchBox()->SetValue(wxString::FromUTF8(Barcode(42).substr(0, 3)));
    historyView->Search();
    ASSERT_FALSE(historyView->Listed().empty());
    EXPECT_EQ(historyView->Listed()[0].action, Action::Deleted);
    ASSERT_TRUE(historyView->Shown());
    EXPECT_EQ(historyView->GetRecordList()->GetRowCount(RS_ALL), 3);
    // What a write of them puts back is said first.
    m_rig.Answers() = {prompts::Answer::Yes};
    Forget();
    historyView->OnRestore();
    PumpEvents();
    ASSERT_FALSE(m_rig.Prompts().empty());
    EXPECT_NE(m_rig.Prompts()[0].text.find("写回的是每条记录的外机条码、锁状态和授权码"),
              std::string::npos);

    EXPECT_EQ(View()->GetGroupCombo()->GetStringSelection().utf8_string(),
              "4: 4号仓库, 创建时间：2024-05-06 09:22:17");
    EXPECT_TRUE(View()->HasUnsavedChanges());
    EXPECT_EQ(View()->GetRecords(), before);
    WriteAnsweringYes();
    EXPECT_FALSE(View()->HasUnsavedChanges());
    const std::vector<unlocker_sim::Group> groups = m_rig.Sim().Groups();
    const auto restored =
        std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.number == 4; });
    ASSERT_NE(restored, groups.end());
    const std::vector<unlocker_sim::LockRecord>& sims = ThreeRecords(4).records;
    ASSERT_EQ(restored->records.size(), sims.size());
    for (std::size_t n = 0; n < sims.size(); ++n) {
        EXPECT_EQ(restored->records[n].barcode, sims[n].barcode);
        EXPECT_EQ(restored->records[n].lockState, sims[n].lockState);
        EXPECT_EQ(restored->records[n].authCode, sims[n].authCode);
    }
    historyView->Destroy();
}

TEST_F(HistoryTest, AnArchiveThatCannotBeUsedStopsNothingAndIsToldOnce) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& dir)> prepare; // the archive's path
    };
    const Case cases[] = {
        {"missing directory", [](const std::string& dir) { return dir + "/no/such/h.sqlite3"; }},
        {"corrupt file",
         [](const std::string& dir) {
             test_files::WriteFile(dir + "/bad.sqlite3", std::string(4096, 'x'));
             return dir + "/bad.sqlite3";
         }},
        // Its shared-memory file cannot be made (even the superuser cannot
        // make a file where a folder is): it can only be read.
        {"can only be read",
         [](const std::string& dir) {
             {
                 history::Archive made(dir + "/ro.sqlite3");
                 history::Snapshot kept;
                 kept.takenAt = 1700000000;
                 made.Add(kept);
             }
             std::filesystem::create_directory(dir + "/ro.sqlite3-shm");
             return dir + "/ro.sqlite3";
         }},
        // Held by another program for as long as the operations run.
        {"locked by another program",
         [this](const std::string& dir) {
             m_holder = std::make_unique<history::Archive>(dir + "/locked.sqlite3");
             m_holder->Db().Execute("BEGIN EXCLUSIVE");
             return dir + "/locked.sqlite3";
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string what = k.what;
        Start({ThreeRecords(1)}, false);
        history_keeper::Open(k.prepare(m_rig.Dir()));
        View()->RefreshFromUnlocker();
        EXPECT_EQ(Rows(), 3);
        Edit(0, records::kColumnAuthCode, "");
        WriteAnsweringYes();
        View()->RefreshFromUnlocker();
        EXPECT_EQ(Rows(), 3);
        const std::vector<std::string> messages = Messages();
        int told = 0;
        for (const std::string& text : messages)
            told += text.find("无法使用历史记录档案") != std::string::npos;
        EXPECT_EQ(told, 1);
        EXPECT_EQ(Cell(0, records::kColumnAuthCode), "");
        EXPECT_NE(
            std::find(messages.begin(), messages.end(), std::string(transfer::kWriteSucceededText)),
            messages.end());
        EXPECT_NE(m_rig.LogText().find(Cp("历史记录档案不可用")), std::string::npos);
        if (what == "can only be read") {
            // Still there to browse, and it says so.
            auto* historyView = new CHistoryView(m_rig.Frame());
            historyView->OnInitialUpdate();
            EXPECT_EQ(historyView->Listed().size(), 1u);
            EXPECT_NE(historyView->GetStatusText().utf8_string().find("只能读取"),
                      std::string::npos);
            historyView->Destroy();
        }
        if (what == "locked by another program") {
            // Once the other program lets go, the next operation keeps its
            // snapshot again, and the operator hears so once.
            m_holder.reset();
            Forget();
            View()->RefreshFromUnlocker();
            View()->RefreshFromUnlocker();
            EXPECT_EQ(Messages(), (std::vector<std::string>{"历史记录档案已恢复可用：" +
                                                            m_rig.Dir() + "/locked.sqlite3"}));
            history::Archive archive(m_rig.Dir() + "/locked.sqlite3");
            EXPECT_FALSE(archive.List({}).empty());
        }
        m_holder.reset();
        m_rig.Stop();
    }
}

} // namespace
