// The record view against the simulated unlocker through the real library:
// refresh, validation colours, manual entry and edits, deletion, writing,
// group deletion, the unsaved-work question, keys and layout.
#include "gui_view_fixture.h"

#include "records/record_rows.h"
#include "records/validation.h"
#include "text/cp936.h"

#include <regex>
#include <set>

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

using prompts::Answer;

// These aliases are the library's own row colours, so the tests compare against exactly what the
// view paints. Valid rows alternate by index parity: rows 0 and 2 take kWhite, rows 1 and 3 take
// kYellow. An invalid row takes kOrange and a manual row takes kGreen.
constexpr ColorRef kWhite = records::kValidEvenRowColour;
constexpr ColorRef kYellow = records::kValidOddRowColour;
constexpr ColorRef kOrange = records::kInvalidRowColour;
constexpr ColorRef kGreen = records::kManualRowColour;

// Every failed write message starts with this line. The cases below append a newline and the
// details.
const char* const kWriteFailed = "写入解锁器失败，请检查USB线，并重试！";
// The reason a device operation gives when no port is open.
const std::string kNotConnected = "\n解锁器未连接，请检查USB线是否接好！";
// Every guard against losing unsaved work must ask exactly this text, and the unsaved-work test
// compares it verbatim.
const char* const kDiscardQuestion = "当前列表中有尚未写入解锁器或保存的修改，确定要放弃吗？";

// A manual entry or a barcode edit stamps the current time, which the test cannot know, so only
// the shape is checked. regex_match needs the whole text to match: "2024-05-06 09:24:00" passes,
// while "2024-05-06" or a time with trailing text fails.
bool IsTimeStamp(const std::string& text) {
    return std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"));
}

// A group of n valid records B1.. with codes on the odd ones.
unlocker_sim::Group ValidGroup(int number, int n) {
    // Record i gets Barcode(i). Odd i get lock state "1" and AuthCode(i), even i get "0" and no
    // code. For example, ValidGroup(1, 3) holds codes on records 1 and 3 only. All of them pass
    // validation, so this is the filler wherever a test needs a group that loads without prompts.
    std::vector<unlocker_sim::LockRecord> records;
    for (int i = 1; i <= n; ++i)
        records.push_back(SimRecord(Barcode(i), i % 2 ? "1" : "0", i % 2 ? AuthCode(i) : ""));
    return SimGroup(number, std::move(records));
}

} // namespace

TEST_F(RecordViewTest, RefreshFillsComboInReplyOrderAndRowsWithCodesMapped) {
    // Group 3 holds a 16-byte barcode, a 15-byte one, eight Chinese characters and a plain
    // barcode. Their lock states are "1", "0", "" and "2", and their last fields are "12", "2",
    // "9" and "". Group 1 is empty.
    Start({SimGroup(3, {SimRecord("WJCGTAAL17CPN9B1", "1", AuthCode(1), "12"),
                        SimRecord("SHORT15CHARSXXX", "0", "", "2"),
                        SimRecord(Cp("海尔空调外机条码"), "", "", "9"),
                        SimRecord(Barcode(4), "2", "", "")}),
           SimGroup(1, {})},
          false);
    // The unlocker's own order, a creation time with a comma, a line without
    // two commas.
    m_rig.Sim().SetReplyOverride(
        "AT+IREADGROUP", Cp("3,3号仓库,2024-05-06 09:22:17, 早班\r\n1,1号仓库,2024-05-07\r\n"
                            "bad,line\r\nOK\r\n"));
    View()->RefreshFromUnlocker();

    // The combo keeps the reply's order, not the numeric order. Each entry's client data carries
    // its group number cast to a pointer-sized integer, and the first entry is selected, so group
    // 3 is the one read.
    wxChoice* combo = View()->GetGroupCombo();
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetString(0).utf8_string(), "3: 3号仓库, 创建时间：2024-05-06 09:22:17, 早班");
    EXPECT_EQ(combo->GetString(1).utf8_string(), "1: 1号仓库, 创建时间：2024-05-07");
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(combo->GetClientData(0)), 3);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(combo->GetClientData(1)), 1);
    EXPECT_EQ(combo->GetSelection(), 0);
    // A refresh sends only the group list and the read of the selected group.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"AT+IREADGROUP", "AT+IREADLOCK2=3"}));

    // Column 0 numbers the rows from 1, and column 1 repeats the selected group number on every
    // row.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"3", "3", "3", "3"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"WJCGTAAL17CPN9B1", "SHORT15CHARSXXX",
                                                   "海尔空调外机条码", Barcode(4)}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"-", "-", "-", "-"}));
    // The lock state maps two ways. "1" and an empty state show one text, while "0" and "2" show
    // the other.
    EXPECT_EQ(Column(4), (std::vector<std::string>{"未解锁", "已解锁", "未解锁", "已解锁"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{AuthCode(1), "", "", ""}));
    EXPECT_EQ(Cell(0, 6), "2024-05-06 09:24:00");
    // The records' last field maps to the method column. "12" and "2" give named methods, while
    // "9" and an empty field both show "-".
    EXPECT_EQ(Column(7), (std::vector<std::string>{"扫描录入", "无线读取", "-", "-"}));

    // Validation: the 15-byte barcode is the one error; eight Chinese
    // characters are 16 bytes.
    EXPECT_EQ(RowColours(), (std::vector<ColorRef>{kWhite, kOrange, kWhite, kYellow}));
    // One summary prompt counts the invalid rows, rather than one prompt per row. Its caption is
    // the application's name.
    ASSERT_EQ(m_rig.Prompts().size(), 1u);
    EXPECT_EQ(m_rig.Prompts()[0].text, "有 1 个电子锁的信息有误！");
    EXPECT_EQ(m_rig.Prompts()[0].caption, "Quillon");
    // The per-row error text names the expected and the actual byte counts. A valid row has no
    // text.
    EXPECT_EQ(View()->RowErrorText(1).utf8_string(), "条码须为16字节，现为15字节");
    EXPECT_TRUE(View()->RowErrorText(0).empty());
    // The status bar gives the total record count and the count of rows in error.
    EXPECT_NE(View()->GetStatusText().utf8_string().find("共 4 条记录，1 条有误"),
              std::string::npos);
    // Loading from the unlocker does not count as unsaved work.
    EXPECT_FALSE(View()->HasUnsavedChanges());

    // The mouse over the invalid row names its error; over a valid row nothing.
    wxWindow* area = List()->GetListArea();
    // The hover lambda sends a synthetic motion event straight to the list's row area, without
    // moving the real pointer.
    auto hover = [&](int row) {
        wxRect cell;
        // GetSubItemRect gives coordinates relative to the list control. When rows are drawn in a
        // separate child window, the rectangle is shifted by that window's position, so the point
        // lands inside the area's own coordinates.
        ASSERT_TRUE(List()->GetSubItemRect(row, 2, cell, wxLIST_RECT_BOUNDS));
        if (area != List())
            cell.Offset(-area->GetPosition());
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
        motion.SetEventObject(area);
        area->HandleWindowEvent(motion);
    };
    // Row 1 holds the 15-byte barcode, so its tooltip is the same error text that RowErrorText
    // gives. Row 2 is valid and clears the tooltip.
    hover(1);
    EXPECT_EQ(area->GetToolTipText().utf8_string(), "条码须为16字节，现为15字节");
    hover(2);
    EXPECT_TRUE(area->GetToolTipText().empty());
}

TEST_F(RecordViewTest, RefreshFailuresLeaveComboAndListAsSaid) {
    struct Case {
        const char* name;
        bool connect;
        // A null reply keeps the simulator's normal answer for the group list.
        const char* groupReply; // UTF-8, null: the store's answer
        std::vector<std::string> prompts;
        unsigned comboItems;
    };
    // Not connected gives the read failure with the device's reason appended. An empty list is
    // silent. A negative group number still adds its combo entry but prompts and loads no rows.
    const Case cases[] = {
        {"not connected", false, nullptr, {"读取失败!" + kNotConnected}, 0},
        {"no group", true, "OK\r\n", {}, 0},
        {"negative group", true, "-2,负组,2024-05-06\r\nOK\r\n", {"组号错误！"}, 1},
    };
    // Each case starts a fresh rig and stops it at the end, so no override, answer or connection
    // state leaks into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({ValidGroup(1, 2)}, false, c.connect);
        if (c.groupReply)
            m_rig.Sim().SetReplyOverride("AT+IREADGROUP", Cp(c.groupReply));
        View()->RefreshFromUnlocker();
        EXPECT_EQ(PromptTexts(), c.prompts);
        EXPECT_EQ(View()->GetGroupCombo()->GetCount(), c.comboItems);
        // In no case does a failed refresh leave rows in the list.
        EXPECT_EQ(Rows(), 0);
        m_rig.Stop();
    }
}

// A group larger than the first reply buffer is read whole; a line the view
// cannot read (too few fields, a NUL byte) hides nothing behind it, and the
// operator is told that the list is not the whole group.
TEST_F(RecordViewTest, AGroupIsReadWholeAndUnreadableLinesAreReported) {
    // Every record carries a 60-character model, which makes the group's reply large. The barcodes
    // repeat every 9 records, so duplicates are allowed.
    std::vector<unlocker_sim::LockRecord> many;
    for (int n = 0; n < 4000; ++n) {
        many.push_back(SimRecord(Barcode(n % 9 + 1), "1", AuthCode(n % 9 + 1)));
        many.back().model = std::string(60, 'M');
    }
    // This is a well-formed reply line for Barcode(1), with its fields in the order the view
    // parses them.
    const std::string line = "1," + Barcode(1) + ",m,1," + AuthCode(1) + ",2024-05-06 09:24:00,1";
    const std::string unreadable = "第 1 组中有 2 行记录无法识别，未显示在列表中。\n"
                                   "列表不是该分组的完整副本：写入解锁器会使这些记录丢失！";
    struct Case {
        const char* name;
        std::vector<unlocker_sim::Group> groups;
        std::string reply; // "": the store's answer
        int rows;
        std::vector<std::string> prompts;
        bool whole;
    };
    // The second case's reply holds a good line, then the first 20 characters of a line followed
    // by a NUL and "x,y", then "1,short", then another good line. The two bad lines are dropped,
    // and the good line after them still appears, giving 2 rows.
    const Case cases[] = {
        {"4,000 records, over 500 KB", {SimGroup(1, many)}, "", 4000, {}, true},
        {"a NUL byte and a short line",
         {ValidGroup(1, 1)},
         line + "\r\n" + line.substr(0, 20) + std::string(1, '\0') + "x,y\r\n1,short\r\n" + line +
             "\r\nOK\r\n",
         2,
         {unreadable},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.groups, false);
        // An empty reply field means the simulator answers from its store.
        if (!c.reply.empty())
            m_rig.Sim().SetReplyOverride("AT+IREADLOCK2", c.reply);
        View()->RefreshFromUnlocker();
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(PromptTexts(), c.prompts);
        const std::string status = View()->GetStatusText().utf8_string();
        // The status bar carries the not-the-whole-group warning only when some line was dropped.
        EXPECT_EQ(status.find("列表不是该分组的完整副本") == std::string::npos, c.whole) << status;
        m_rig.Stop();
    }
}

TEST_F(RecordViewTest, ManualEntryRowsAreGreenAndBarcodeEditsStamp) {
    Start({ValidGroup(5, 1)});
    ASSERT_EQ(Rows(), 1);
    // Each manual entry appends a row after the loaded one. It is numbered on from the last row
    // and takes the selected group, here 5.
    View()->OnManualEntry();
    View()->OnManualEntry();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"5", "5", "5"}));
    // A new manual row has an empty barcode and code, shows "-" in column 3, the not-unlocked
    // state and a fresh time stamp.
    EXPECT_EQ(Cell(2, 2), "");
    EXPECT_EQ(Cell(2, 3), "-");
    EXPECT_EQ(Cell(2, 4), "未解锁");
    EXPECT_EQ(Cell(2, 5), "");
    EXPECT_TRUE(IsTimeStamp(Cell(2, 6))) << Cell(2, 6);
    EXPECT_EQ(Cell(2, 7), "手工录入");
    // Manual rows are green whatever their parity. A manual entry alone neither validates nor
    // prompts, yet it makes the list unsaved work.
    EXPECT_EQ(RowColours(), (std::vector<ColorRef>{kWhite, kGreen, kGreen}));
    EXPECT_TRUE(PromptTexts().empty()) << "manual entry does not validate";
    EXPECT_TRUE(View()->HasUnsavedChanges());

    // The first manual row gets its barcode: all rows are validated again.
    Edit(1, 2, "ABCDEFGHIJKLMNOP");
    // Once its barcode is set, row 1 is valid and takes the odd-row colour. Row 2, still without a
    // barcode, is the one error, which raises one summary prompt.
    EXPECT_EQ(RowColours(), (std::vector<ColorRef>{kWhite, kYellow, kOrange}));
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"有 1 个电子锁的信息有误！"}));

    // The row read from the unlocker: an authorization-code edit keeps time
    // and method, a barcode edit stamps them.
    Edit(0, 5, AuthCode(9).c_str());
    EXPECT_EQ(Cell(0, 6), "2024-05-06 09:24:00");
    EXPECT_EQ(Cell(0, 7), "扫描录入");
    Edit(0, 2, "ZYXWVUTSRQPONMLK");
    EXPECT_TRUE(IsTimeStamp(Cell(0, 6)));
    EXPECT_NE(Cell(0, 6), "2024-05-06 09:24:00");
    EXPECT_EQ(Cell(0, 7), "手工录入");
    // None of these edits sends anything to the unlocker.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(RecordViewTest, ManualEntryWithoutGroupTakesGroupZero) {
    // With no group on the unlocker, the manual row is numbered 1 and gets group 0.
    Start({}, true);
    View()->OnManualEntry();
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(0, 1), "0");
}

TEST_F(RecordViewTest, EditedCellsFollowTheRecordRule) {
    struct Case {
        const char* barcode;
        const char* authCode;
        bool valid;
    };
    // Lengths count code page 936 bytes. A barcode must be exactly 16 bytes without a comma. A
    // code must be empty or exactly 32 bytes, so 31 and 33 bytes fail. A comma is allowed in the
    // code because it is the line's last field.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOP", "", true},
        {"海尔空调外机条码", "0123456789ABCDEF0123456789ABCDEF", true},
        {"ABCDEFGHIJKLMNO", "", false},                                 // 15 bytes
        {"ABCDEFGH,JKLMNOP", "", false},                                // comma in the barcode
        {"ABCDEFGHIJKL\xF0\x9F\x98\x80", "", false},                    // no code page 936 form
        {"ABCDEFGHIJKLMNOP", "0123456789ABCDEF0123456789ABCDE", false}, // 31 bytes
        {"ABCDEFGHIJKLMNOP", "0123456789ABCDEF0123456789ABCDEF0", false},
        {"ABCDEFGHIJKLMNOP", "0123456789ABCDEF,123456789ABCDEF", true}, // last field keeps commas
    };
    Start({}, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode + std::string(" / ") + c.authCode);
        // The row count before the entry is the index of the row about to be added.
        const int row = Rows();
        View()->OnManualEntry();
        Edit(row, 2, c.barcode);
        // An empty code is not edited, so the row keeps the empty code a manual row starts with.
        if (*c.authCode)
            Edit(row, 5, c.authCode);
        // After an edit the row is coloured by validation, not green. The expected colour comes
        // from the library's rule for this row index.
        EXPECT_EQ(RowColour(row),
                  records::ValidationRowColour(static_cast<std::size_t>(row), c.valid));
        EXPECT_EQ(View()->RowErrorText(row).empty(), c.valid)
            << View()->RowErrorText(row).utf8_string();
        // Fix or drop the row so the next case starts clean.
        List()->DeleteRow(row, false);
    }
}

TEST_F(RecordViewTest, DeleteRecordAsksAndRenumbers) {
    struct Case {
        int selected; // -1: none
        Answer answer;
        std::vector<std::string> barcodes;
        std::string prompt;
        std::string caption;
    };
    // With no row selected, only the hint is shown and nothing is deleted. No keeps all five rows.
    // Yes on row 1 or row 4 removes that barcode.
    const Case cases[] = {
        {-1,
         Answer::Ok,
         {Barcode(1), Barcode(2), Barcode(3), Barcode(4), Barcode(5)},
         "请选择要删除的电子锁记录!",
         "提示"},
        {1,
         Answer::No,
         {Barcode(1), Barcode(2), Barcode(3), Barcode(4), Barcode(5)},
         "确定要删除电子锁[" + Barcode(2) + "]吗？",
         "确认"},
        {1,
         Answer::Yes,
         {Barcode(1), Barcode(3), Barcode(4), Barcode(5)},
         "确定要删除电子锁[" + Barcode(2) + "]吗？",
         "确认"},
        {4,
         Answer::Yes,
         {Barcode(1), Barcode(2), Barcode(3), Barcode(4)},
         "确定要删除电子锁[" + Barcode(5) + "]吗？",
         "确认"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Start({ValidGroup(1, 5)});
        if (c.selected >= 0)
            Select(c.selected);
        // Answer::Ok marks the case with only the hint, where no question is asked, so no answer
        // is queued.
        if (c.answer != Answer::Ok)
            m_rig.Answers().push_back(c.answer);
        View()->OnDeleteRecord();
        // In every case exactly one prompt appears: either the hint or the confirmation naming the
        // selected barcode.
        ASSERT_EQ(m_rig.Prompts().size(), 1u);
        EXPECT_EQ(m_rig.Prompts()[0].text, c.prompt);
        EXPECT_EQ(m_rig.Prompts()[0].caption, c.caption);
        EXPECT_EQ(Column(2), c.barcodes);
        // After a deletion, the numbers close up to run from 1 to the new row count.
        std::vector<std::string> numbers;
        for (std::size_t i = 1; i <= c.barcodes.size(); ++i)
            numbers.push_back(std::to_string(i));
        EXPECT_EQ(Column(0), numbers);
        EXPECT_TRUE(Commands().empty()) << "the unlocker is not told";
        // The unlocker still holds a deleted record: the list is work to write.
        EXPECT_EQ(View()->HasUnsavedChanges(), c.answer == Answer::Yes);
        EXPECT_EQ(m_rig.Unexpected(), 0);
        m_rig.Stop();
    }
}

TEST_F(RecordViewTest, WriteFlushesTheGroupAndSendsOneLinePerRow) {
    // An unlocked record without code and a barcode of Chinese characters,
    // which goes out as its code page 936 bytes.
    const std::string chinese = Cp("海尔空调外机条码");
    // Group 2 holds an unlocked record with a code, a locked record without a code, and the
    // Chinese barcode sent as its code page 936 bytes.
    Start({SimGroup(2, {SimRecord(Barcode(1), "1", AuthCode(1)), SimRecord(Barcode(2), "0", ""),
                        SimRecord(chinese, "1", AuthCode(3))})});
    ASSERT_EQ(Rows(), 3);
    ASSERT_TRUE(PromptTexts().empty());
    // Giving row 1 a code makes the list unsaved work, so the write has something to clear.
    Edit(1, 5, AuthCode(2).c_str());
    // Forget runs before the write, so the checks below see only what the write produces.
    Forget();
    ASSERT_TRUE(View()->HasUnsavedChanges());

    WriteAnsweringYes();
    // The group is flushed first, then each row goes out in list order as group, barcode, "0",
    // lock state and code. A read-back of the group ends the write.
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{
                  "AT+IFLUSHGROUP=2", "AT+IWRITELOCK=2," + Barcode(1) + ",0,1," + AuthCode(1),
                  "AT+IWRITELOCK=2," + Barcode(2) + ",0,0," + AuthCode(2),
                  "AT+IWRITELOCK=2," + chinese + ",0,1," + AuthCode(3),
                  "AT+IREADLOCK2=2", // read back and compared
              }));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"写入解锁器成功！"}));
    EXPECT_EQ(m_rig.Prompts().back().caption, "Quillon");
    EXPECT_FALSE(View()->HasUnsavedChanges()) << "a full write counts as saved";
    EXPECT_NE(m_rig.LogText().find(Cp("写入电子锁信息到解锁器")), std::string::npos);
    // The status bar gives both the lines written and the lines the unlocker accepted.
    EXPECT_NE(View()->GetStatusText().utf8_string().find("写入 3 条，接受 3 条"),
              std::string::npos);

    // The store now holds the three records in list order. The Chinese barcode is kept as its code
    // page 936 bytes, and the edited record keeps state "0".
    const std::vector<unlocker_sim::Group> stored = m_rig.Sim().Groups();
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].records.size(), 3u);
    EXPECT_EQ(stored[0].records[2].barcode, chinese);
    EXPECT_EQ(stored[0].records[1].lockState, "0");
}

TEST_F(RecordViewTest, WriteCommitsTheCellStillBeingEdited) {
    Start({ValidGroup(1, 1)});
    // The code cell's editor is opened and given a value that is not yet committed.
    ASSERT_TRUE(List()->StartCellEdit(0, 5));
    List()->GetCellEditor()->SetValue(wxString::FromUTF8(AuthCode(8)));
    Forget();
    WriteAnsweringYes(); // the button takes the focus, the edit stays open
    // The open edit is committed before the lines are built, so the row goes out with AuthCode(8).
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"AT+IFLUSHGROUP=1",
                                        "AT+IWRITELOCK=1," + Barcode(1) + ",0,1," + AuthCode(8),
                                        "AT+IREADLOCK2=1"}));
    // The write also leaves the cell editor closed.
    EXPECT_FALSE(List()->IsCellEditing());
}

TEST_F(RecordViewTest, WriteReportsSuccessOnlyWhenEveryLineWasAccepted) {
    struct Case {
        const char* name;
        unlocker_sim::Faults faults;
        bool disconnect;
        std::string message;
        bool savedAfterwards;
    };
    unlocker_sim::Faults refuse;
    refuse.refuseWrites = true;
    unlocker_sim::Faults hangUp;
    hangUp.hangUpAfter = 2; // the group flush and one write line
    unlocker_sim::Faults silent;
    silent.silentAfter = 1; // the group flush, then nothing
    unlocker_sim::Faults lost;
    lost.loseWriteAnswerEvery = 3; // the third record stored, its answer lost
    const std::string failed = std::string(kWriteFailed) + "\n";
    // Each expected message is a regular expression matched against the whole message, so "[12]"
    // accepts either count. An answer lost on the third line still counts as success because the
    // read-back matches what was sent.
    const Case cases[] = {
        {"all accepted", {}, false, "写入解锁器成功！", true},
        // The group holds what was sent although one answer was lost.
        {"an answer lost", lost, false, "写入解锁器成功！", true},
        {"refused", refuse, false,
         failed +
             "已接受 0 条，共发送 3 条\n"
             "写入后读回第 1 组，与写入的记录不一致：缺少 3 条，多出 0 条，不同 0 条\n"
             "缺少：" +
             Barcode(1) + ", " + Barcode(2) + ", " + Barcode(3),
         false},
        // The second line may have gone out before the line was seen gone.
        {"hang-up", hangUp, false,
         failed + "已接受 1 条，共发送 [12] 条，未发送 [12] 条\n解锁器未连接，写入已停止", false},
        {"silent after the flush", silent, false,
         failed + "已接受 0 条，共发送 3 条\n解锁器连续 3 条记录没有应答，写入已停止", false},
        // Told at once, before any question.
        {"not connected", {}, true, failed + "解锁器未连接，请检查USB线是否接好！", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({ValidGroup(1, 3)});
        // Clearing row 0's code makes the list unsaved work without making it invalid.
        Edit(0, 5, "");
        Forget();
        m_rig.Sim().SetFaults(c.faults);
        // The disconnection happens in the library, so the write fails before any question is
        // asked.
        if (c.disconnect)
            LibraryDisconnect();
        WriteAnsweringYes();
        const std::vector<std::string> messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(std::regex_match(messages[0], std::regex(c.message))) << messages[0];
        // Only a successful write clears the unsaved state.
        EXPECT_EQ(View()->HasUnsavedChanges(), !c.savedAfterwards);
        EXPECT_EQ(Rows(), 3) << "the list is not reloaded";
        m_rig.Stop();
    }
}

// Lines appended to a group that was not emptied would double it.
TEST_F(RecordViewTest, AWriteWhoseGroupFlushGetsNoAnswerSendsNoLine) {
    Start({ValidGroup(1, 3)});
    Edit(0, 5, "");
    Forget();
    // An empty reply leaves the flush unanswered.
    m_rig.Sim().SetReplyOverride("AT+IFLUSHGROUP", "");
    WriteAnsweringYes();
    // No write line and no read-back follow an unanswered flush.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"AT+IFLUSHGROUP=1"}));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{std::string(kWriteFailed) +
                                        "\n清空第 1 组失败：解锁器没有应答，未写入任何记录"}));
    // The list stays unsaved work, and the unlocker still holds its three records.
    EXPECT_TRUE(View()->HasUnsavedChanges());
    EXPECT_EQ(m_rig.Sim().Groups()[0].records.size(), 3u);
}

TEST_F(RecordViewTest, WriteStopsAtInvalidRowsAndSendsAnEmptyListAsSuccess) {
    Start({ValidGroup(1, 2), SimGroup(2, {})});
    // The manual row has no barcode, so the write validates first, prompts, and stops before
    // sending or logging anything.
    View()->OnManualEntry();
    View()->OnWriteToUnlocker();
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"有 1 个电子锁的信息有误！"}));
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(m_rig.LogText().find(Cp("写入电子锁信息到解锁器")), std::string::npos);

    // Group 2 is empty: the flush goes out, then an empty write that succeeds.
    m_rig.Answers().push_back(Answer::Yes); // discard the manual row
    // Switching groups with the manual row unsaved asks the discard question, which the queued Yes
    // answers.
    View()->GetGroupCombo()->SetSelection(1);
    View()->OnSelchangeGroup();
    ASSERT_EQ(Rows(), 0);
    Forget();
    WriteAnsweringYes(); // past the warning that the group will be emptied
    // An empty list still flushes the group and reads it back, but sends no write lines.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"AT+IFLUSHGROUP=2", "AT+IREADLOCK2=2"}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"写入解锁器成功！"}));
}

// The write empties the group first, so it asks; where the list is empty or
// not the whole group, the question says what will be lost and Enter is No.
TEST_F(RecordViewTest, AWriteAsksFirstAndWarnsWhenTheListIsNotTheWholeGroup) {
    struct Case {
        const char* name;
        int records;   // in the group on the unlocker
        bool failRead; // the group's read fails before the write
        Answer answer;
        const char* opening; // the question's first words
        bool defaultNo;
        bool sent;
    };
    const Case cases[] = {
        {"whole group, Yes", 3, false, Answer::Yes, "确定要将列表中的 3 条记录写入解锁器吗？",
         false, true},
        {"whole group, No", 3, false, Answer::No, "确定要将列表中的 3 条记录写入解锁器吗？", false,
         false},
        {"empty list", 0, false, Answer::No, "列表中没有记录：写入会清空解锁器中的该分组", true,
         false},
        {"after a failed read", 3, true, Answer::No, "列表不是解锁器中该分组的完整副本", true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When the read is meant to fail, the view starts without loading and is refreshed by hand
        // after the override.
        Start({c.records ? ValidGroup(1, c.records) : SimGroup(1, {})}, !c.failRead);
        if (c.failRead) {
            // The unreadable line leaves the list short of the group. The override is then
            // cleared, so any later read is normal.
            m_rig.Sim().SetReplyOverride("AT+IREADLOCK2", "1,short\r\nOK\r\n");
            View()->RefreshFromUnlocker();
            m_rig.Sim().ClearReplyOverrides();
            Forget();
        }
        m_rig.Answers().push_back(c.answer);
        View()->OnWriteToUnlocker();
        ASSERT_FALSE(m_rig.Prompts().empty());
        const Prompt& question = m_rig.Prompts()[0];
        // rfind with position 0 is a starts-with test on the question.
        EXPECT_EQ(question.text.rfind(c.opening, 0), 0u) << question.text;
        EXPECT_NE(question.text.find("1: "), std::string::npos) << "names the group";
        // The question defaults to No exactly where a Yes would lose records: an empty list, or a
        // list that is not the whole group.
        EXPECT_EQ(question.defaultNo, c.defaultNo);
        EXPECT_EQ(Commands().empty(), !c.sent);
        // Without a Yes the group is untouched. With a Yes, the three rows are rewritten, so the
        // count stays 3.
        EXPECT_EQ(m_rig.Sim().Groups()[0].records.size(), static_cast<std::size_t>(c.records));
        m_rig.Stop();
    }
}

TEST_F(RecordViewTest, GroupDeletionAsksFirstAndTellsTheOutcome) {
    struct Case {
        const char* name;
        bool all;
        Answer answer;
        bool disconnect;
        std::string firstCommand; // of those that change the unlocker; "" when none may be sent
        std::vector<std::string> prompts;
        unsigned comboItemsAfter;
    };
    // These are the two confirmation texts, asked before deleting the selected group or every
    // group.
    const std::string one =
        "确定要删除选中的分组吗？删除分组会同时删除该分组中存储的所有电子锁记录！";
    const std::string all = "确定要删除所有分组吗？执行该操作将删除所有电子锁记录！";
    const Case cases[] = {
        {"one, No", false, Answer::No, false, "", {one}, 2},
        {"one, Cancel", false, Answer::Cancel, false, "", {one}, 2},
        {"one, Yes", false, Answer::Yes, false, "AT+IDELETEGROUP=1", {one, "分组已删除！"}, 1},
        // Told at once, without a question.
        {"one, not connected", false, Answer::Yes, true, "", {"删除分组失败！" + kNotConnected}, 2},
        {"all, No", true, Answer::No, false, "", {all}, 2},
        {"all, Cancel", true, Answer::Cancel, false, "", {all}, 2},
        {"all, Yes", true, Answer::Yes, false, "AT+IFLUSHLOCK", {all, "分组已全部删除！"}, 0},
        {"all, not connected",
         true,
         Answer::Yes,
         true,
         "",
         {"删除所有分组时发生错误！" + kNotConnected},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({ValidGroup(1, 2), ValidGroup(2, 2)});
        Forget();
        // A disconnected case queues no answer because no question is asked.
        if (c.disconnect)
            LibraryDisconnect();
        else
            m_rig.Answers().push_back(c.answer);
        if (c.all)
            View()->OnDeleteAllGroups();
        else
            View()->OnDeleteGroup();
        EXPECT_EQ(PromptTexts(), c.prompts);
        // Every question has the same caption and defaults to No.
        if (!c.disconnect) {
            EXPECT_EQ(m_rig.Prompts()[0].caption, "提示");
            EXPECT_TRUE(m_rig.Prompts()[0].defaultNo) << "Enter must not delete";
        }
        if (c.prompts.size() > 1) {
            EXPECT_EQ(m_rig.Prompts().back().caption, "Quillon");
        }
        // Deleting one group deletes the selected group 1. Deleting all sends the flush command
        // instead.
        if (c.firstCommand.empty())
            EXPECT_TRUE(ChangingCommands().empty());
        else
            EXPECT_EQ(ChangingCommands().at(0), c.firstCommand);
        // The combo loses one entry, loses them all, or is left as it was.
        EXPECT_EQ(View()->GetGroupCombo()->GetCount(), c.comboItemsAfter);
        EXPECT_EQ(m_rig.Unexpected(), 0);
        m_rig.Stop();
    }
}

// Enter on the real deletion questions (native message boxes, real key
// presses) deletes nothing: No is their default.
TEST_F(RecordViewTest, EnterOnARealDeletionQuestionDeletesNothing) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "delete all" : "delete group");
        Start({ValidGroup(1, 2), ValidGroup(2, 2)});
        Forget();
        // With the ask handler cleared, the question goes to a native message box, which runs its
        // own modal loop in which the timer keeps firing.
        prompts::SetAskHandler({});
        wxTimer timer;
        int ticks = 0;
        int escapes = 0;
        // At 200 ms a tick, the fifth tick (about 1 s) presses Enter. Every 25th tick (5 s)
        // presses Escape for a box still open and counts it.
        timer.Bind(wxEVT_TIMER, [&ticks, &escapes](wxTimerEvent&) {
            wxUIActionSimulator input;
            if (++ticks == 5) {
                input.Char(WXK_RETURN);
            } else if (ticks % 25 == 0) {
                input.Char(WXK_ESCAPE); // any box still open after 5 s
                ++escapes;
            }
        });
        timer.Start(200);
        if (all)
            View()->OnDeleteAllGroups();
        else
            View()->OnDeleteGroup();
        timer.Stop();
        // Enter closed the box (Escape, which also deletes nothing, was not
        // needed), and it answered No.
        EXPECT_EQ(escapes, 0) << "the question did not take Enter";
        EXPECT_TRUE(ChangingCommands().empty());
        EXPECT_EQ(m_rig.Sim().Groups().size(), 2u);
        m_rig.Stop();
    }
}

TEST_F(RecordViewTest, UnsavedWorkIsNotDiscardedWithoutAsking) {
    enum class Action { Read, Switch, Close, Import, DeleteGroup, DeleteAll };
    struct Case {
        const char* name;
        Action action;
        Answer answer;
        int rowsAfter;
        std::vector<std::string> commands;
    };
    // The manual row brings the list to 4 rows. A Yes reloads: group 1 gives 3 rows, group 2 gives
    // 2. Closing sends nothing and keeps the rows, since ConfirmDiscardChanges only answers
    // whether the caller may close.
    const Case cases[] = {
        {"read, No", Action::Read, Answer::No, 4, {}},
        {"read, Yes", Action::Read, Answer::Yes, 3, {"AT+IREADGROUP", "AT+IREADLOCK2=1"}},
        {"switch, No", Action::Switch, Answer::No, 4, {}},
        {"switch, Yes", Action::Switch, Answer::Yes, 2, {"AT+IREADLOCK2=2"}},
        {"close, No", Action::Close, Answer::No, 4, {}},
        {"close, Yes", Action::Close, Answer::Yes, 4, {}},
        {"import, No", Action::Import, Answer::No, 4, {}},
        {"delete group, No", Action::DeleteGroup, Answer::No, 4, {}},
        {"delete all, No", Action::DeleteAll, Answer::No, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({ValidGroup(1, 3), ValidGroup(2, 2)});
        View()->OnManualEntry();
        // This answer is for the discard question, which comes before any action of its own.
        m_rig.Answers().push_back(c.answer);
        bool closes = false;
        switch (c.action) {
        case Action::Read:
            View()->OnReadLocks();
            break;
        case Action::Switch:
            View()->GetGroupCombo()->SetSelection(1);
            View()->OnSelchangeGroup();
            // A No puts the combo back on the group still shown.
            EXPECT_EQ(View()->GetGroupCombo()->GetSelection(), c.answer == Answer::Yes ? 1 : 0);
            break;
        case Action::Close:
            closes = View()->ConfirmDiscardChanges();
            EXPECT_EQ(closes, c.answer == Answer::Yes);
            break;
        case Action::Import:
            View()->OnImportAuthCodes(); // No: no file dialog either
            break;
        case Action::DeleteGroup:
            View()->OnDeleteGroup();
            break;
        case Action::DeleteAll:
            View()->OnDeleteAllGroups();
            break;
        }
        // Whatever the action, the discard question comes first, with Yes and No buttons and No as
        // the default.
        ASSERT_GE(m_rig.Prompts().size(), 1u);
        EXPECT_EQ(m_rig.Prompts()[0].text, kDiscardQuestion);
        EXPECT_EQ(m_rig.Prompts()[0].caption, "确认");
        EXPECT_EQ(m_rig.Prompts()[0].buttons, prompts::Buttons::YesNo);
        EXPECT_TRUE(m_rig.Prompts()[0].defaultNo) << "Enter keeps the work";
        EXPECT_EQ(Rows(), c.rowsAfter);
        EXPECT_EQ(Commands(), c.commands);
        m_rig.Stop();
    }

    // Without such work nothing is asked.
    Start({ValidGroup(1, 3)});
    // With no unsaved work, closing is allowed and a read goes ahead without a question.
    EXPECT_TRUE(View()->ConfirmDiscardChanges());
    View()->OnReadLocks();
    EXPECT_TRUE(PromptTexts().empty());
    EXPECT_EQ(m_rig.Unexpected(), 0);
}

TEST_F(RecordViewTest, ResizeLaysOutTheBottomRowGroupBoxAndList) {
    Start({ValidGroup(1, 1)});
    // The events are pumped after the resize, so the layout runs before positions are read.
    m_rig.Frame()->SetClientSize(1000, 640);
    PumpEvents();
    const wxSize client = View()->GetClientSize();
    // Buttons run left to right from x=5 with 5-pixel gaps, with their bottoms 10 pixels above the
    // client bottom. The -1 entry adds a 100-pixel gap between saving and importing.
    int x = 5;
    for (int id :
         std::initializer_list<int>{IDC_READ_LOCKS, IDC_MANUAL_ENTRY, IDC_DELETE_RECORD,
                                    IDC_SAVE_FILE, -1, IDC_IMPORT_AUTH_CODES, IDC_WRITE_UNLOCKER}) {
        if (id < 0) {
            x += 100;
            continue;
        }
        wxWindow* button = View()->FindWindow(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetPosition(), wxPoint(x, client.y - button->GetSize().y - 10)) << id;
        x += button->GetSize().x + 5;
    }
    // The list starts at (10, 80) with 10-pixel side margins and ends above the bottom row of
    // buttons.
    const wxRect list = List()->GetRect();
    EXPECT_EQ(list.GetPosition(), wxPoint(10, 80));
    EXPECT_EQ(list.width, client.x - 20);
    EXPECT_LT(list.GetBottom(), View()->FindWindow(IDC_READ_LOCKS)->GetPosition().y);
}

TEST_F(RecordViewTest, KeysReadDeleteAndTabReachesEveryButton) {
    Start({ValidGroup(1, 3)});
    // Raising the frame and pumping for about 200 ms gives it time to take the keyboard before any
    // key is simulated.
    m_rig.Frame()->Raise();
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(10);
        PumpEvents();
    }
    List()->SetFocus();
    Select(1);
    PumpEvents();
    wxUIActionSimulator input;
    auto settle = [] {
        for (int i = 0; i < 10; ++i) {
            wxMilliSleep(10);
            PumpEvents();
        }
    };

    // No keeps the record, so the Delete key's question can be checked without changing the list.
    m_rig.Answers().push_back(Answer::No);
    // Delete on the selected row 1 asks about Barcode(2).
    input.Char(WXK_DELETE);
    settle();
    EXPECT_EQ(PromptTexts(),
              (std::vector<std::string>{"确定要删除电子锁[" + Barcode(2) + "]吗？"}));

    Forget();
    // F5 runs the same refresh as the read button.
    input.Char(WXK_F5);
    settle();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"AT+IREADGROUP", "AT+IREADLOCK2=1"}));

    std::set<int> reached;
    // Twenty Tab presses, each followed by a settle, record every control that took the focus.
    for (int i = 0; i < 20; ++i) {
        input.Char(WXK_TAB);
        settle();
        if (wxWindow* focus = wxWindow::FindFocus())
            reached.insert(focus->GetId());
    }
    // Both group deletion buttons must be reachable as well as the bottom row of buttons.
    for (int id :
         {IDC_SAVE_FILE, IDC_MANUAL_ENTRY, IDC_DELETE_RECORD, IDC_READ_LOCKS, IDC_IMPORT_AUTH_CODES,
          IDC_WRITE_UNLOCKER, IDC_DELETE_GROUP, IDC_DELETE_ALL_GROUPS})
        EXPECT_TRUE(reached.count(id)) << id;
}

// The rule behind the rows' colours.
TEST(RecordRows, RowColours) {
    // Three rows, the second invalid: white, orange, white.
    EXPECT_EQ(records::ValidationRowColour(0, true), 0xFFFFFFu);
    // An invalid row gets the same colour at index 1 and index 0. Valid rows alternate by parity:
    // indexes 0 and 2 share a colour, and index 3 differs.
    EXPECT_EQ(records::ValidationRowColour(1, false), 0x64C8FFu);
    EXPECT_EQ(records::ValidationRowColour(2, true), 0xFFFFFFu);
    EXPECT_EQ(records::ValidationRowColour(3, true), 0xC0FFFFu);
    EXPECT_EQ(records::ValidationRowColour(0, false), 0x64C8FFu);
}
