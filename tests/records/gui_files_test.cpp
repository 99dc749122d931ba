// The record view's import and export of record files, on a real window,
// with the file dialogs answered by the test.
#include "gui_view_fixture.h"

#include "records/record_rows.h"
#include "records/validation.h"
#include "tests/common/files.h"

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>

#include <wx/choice.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

namespace fs = std::filesystem;

const char* const kFilter = "电子锁信息文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||";

using test_files::ReadFile;
using test_files::WriteFile;

unlocker_sim::Group MixedGroup(int number) {
    return SimGroup(number,
                    {SimRecord(Barcode(1), "1", AuthCode(1)), SimRecord(Barcode(2), "0", ""),
                     SimRecord(Barcode(3), "0", AuthCode(3))});
}

class RecordFileTest : public RecordViewTest {
protected:
    // The next file dialog answers `path` ("" = cancelled); requests are kept.
    void AnswerFile(const std::string& path) {
        prompts::SetFileHandler([this, path](const prompts::FileRequest& request) {
            m_fileRequests.push_back(request);
            return wxString::FromUTF8(path);
        });
    }
    std::string File(const char* name) const { return m_rig.Dir() + "/" + name; }

    std::vector<prompts::FileRequest> m_fileRequests;
};

} // namespace

TEST_F(RecordFileTest, ImportTakesEveryLineEndAndStampsTheCurrentGroup) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string skipped; // what is told of lines that are no record
    };
    const std::string a = "9," + Barcode(1) + ",0,1," + AuthCode(1);
    const std::string b = "9," + Barcode(2) + ",0,0,";
    const std::string c = "9," + Barcode(3) + ",X,2,AB,CD"; // commas stay in the code
    const Case cases[] = {
        {"CR LF", a + "\r\n" + b + "\r\n" + c + "\r\n", ""},
        {"LF only", a + "\n" + b + "\n" + c, ""},
        {"CR only", a + "\r" + b + "\r" + c + "\r", ""},
        // A line that vanished unnoticed would be a record lost at the next write.
        {"blank lines and a short line",
         "\r\n\r\n" + a + "\r\n\n\r\nshort,line,only\r\n" + b + "\r\n\r\n" + c + "\r\n\r\n",
         "导入文件中有 1 行无法识别，未导入：第 6 行（字段不足：记录行须有五个以逗号分隔的字段）"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start({MixedGroup(5)});
        WriteFile(File("in.txt"), k.bytes);
        AnswerFile(File("in.txt"));
        View()->OnImportAuthCodes();
        ASSERT_EQ(m_fileRequests.size(), 1u);
        EXPECT_FALSE(m_fileRequests[0].save);
        EXPECT_EQ(m_fileRequests[0].initialName, "vaultix.txt");
        EXPECT_EQ(m_fileRequests[0].filter.utf8_string(), kFilter);
        EXPECT_EQ(m_fileRequests[0].extension, "txt");

        EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(Column(1), (std::vector<std::string>{"5", "5", "5"}));
        EXPECT_EQ(Column(2), (std::vector<std::string>{Barcode(1), Barcode(2), Barcode(3)}));
        EXPECT_EQ(Column(3), (std::vector<std::string>{"-", "-", "-"}));
        // The third line's state "2" stays as written: an error, not "unlocked".
        EXPECT_EQ(Column(4), (std::vector<std::string>{"未解锁", "已解锁", "2"}));
        EXPECT_EQ(Column(5), (std::vector<std::string>{AuthCode(1), "", "AB,CD"}));
        EXPECT_EQ(Column(6), (std::vector<std::string>{"", "", ""}));
        EXPECT_EQ(Column(7), (std::vector<std::string>{"", "", ""}));
        // "AB,CD" is not 32 bytes and "2" no state: the third row is the one error.
        EXPECT_EQ(RowColours(),
                  (std::vector<ColorRef>{records::kValidEvenRowColour, records::kValidOddRowColour,
                                         records::kInvalidRowColour}));
        std::vector<std::string> told{"有 1 个电子锁的信息有误！"};
        if (!k.skipped.empty())
            told.insert(told.begin(), k.skipped);
        EXPECT_EQ(PromptTexts(), told);
        EXPECT_NE(
            m_rig.LogText().find(Cp("从文件[") + File("in.txt") + Cp("]中导入电子锁授权信息")),
            std::string::npos);
        EXPECT_TRUE(View()->HasUnsavedChanges()) << "an import counts as a change";
        m_fileRequests.clear();
        m_rig.Stop();
    }
}

const char kNotRegular[] = "所选的不是普通文件，无法导入电子锁授权信息！";

TEST_F(RecordFileTest, ImportFailuresLeaveTheListAsItWas) {
    struct Case {
        const char* name;
        std::string path; // relative to the rig's directory; "" = cancelled
        std::string message;
        bool logged;
        int rowsAfter;
    };
    const Case cases[] = {
        {"cancelled", "", "", false, 3},
        {"missing file", "missing.txt", "打开文件失败，无法导入电子锁授权信息！", false, 3},
        // Not regular files: a pipe would block the window until somebody
        // writes to it, /dev/zero would fill the memory.
        {"a directory", "folder", kNotRegular, false, 3},
        {"a pipe", "pipe.txt", kNotRegular, false, 3},
        {"a device behind a .txt name", "zero.txt", kNotRegular, false, 3},
        {"over 16 MiB", "large.txt", "文件太大（超过 16 MiB），无法导入电子锁授权信息！", true, 3},
        {"empty file", "empty.txt", "", true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start({MixedGroup(1)});
        WriteFile(File("empty.txt"), "");
        fs::create_directory(File("folder"));
        ASSERT_EQ(mkfifo(File("pipe.txt").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", File("zero.txt"));
        WriteFile(File("large.txt"), std::string((16u << 20) + 1, 'x'));
        AnswerFile(k.path.empty() ? "" : File(k.path.c_str()));
        View()->OnImportAuthCodes();
        EXPECT_EQ(PromptTexts(), k.message.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{k.message});
        EXPECT_EQ(m_rig.LogText().find(Cp("中导入电子锁授权信息")) != std::string::npos, k.logged);
        EXPECT_EQ(Rows(), k.rowsAfter);
        m_rig.Stop();
    }
}

TEST_F(RecordFileTest, ImportWithoutGroupAndWithBytesThatAreNotText) {
    Start({});
    // 0xFF is no code page 936 byte: kept as it is, and the record is invalid.
    const std::string odd = std::string("ABCDEFGHIJKLMNO") + '\xFF';
    WriteFile(File("odd.txt"), "1," + odd + ",0,1,\r\n1," + Barcode(2) + ",0,1,\r\n");
    AnswerFile(File("odd.txt"));
    View()->OnImportAuthCodes();
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(View()->GetRecords().at(0).barcode, odd);
    EXPECT_EQ(RowColour(0), records::kInvalidRowColour);
    EXPECT_EQ(RowColour(1), records::kValidOddRowColour);
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"有 1 个电子锁的信息有误！"}));
}

TEST_F(RecordFileTest, ExportWritesCrLfLinesInListOrderAndRoundTrips) {
    Start({MixedGroup(4), SimGroup(6, {})});
    Edit(0, 5, AuthCode(7).c_str()); // unsaved work
    List()->SortByColumn(2, false);  // B3, B2, B1
    Forget();
    AnswerFile(File("out.txt"));
    View()->OnSaveToFile();
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_TRUE(m_fileRequests[0].save);
    EXPECT_EQ(m_fileRequests[0].initialName, "vaultix.txt");
    EXPECT_EQ(m_fileRequests[0].filter.utf8_string(), kFilter);
    EXPECT_EQ(ReadFile(File("out.txt")), "4," + Barcode(3) + ",0,0," + AuthCode(3) + "\r\n" + "4," +
                                             Barcode(2) + ",0,0,\r\n" + "4," + Barcode(1) +
                                             ",0,1," + AuthCode(7) + "\r\n");
    EXPECT_TRUE(PromptTexts().empty()) << "no message after a successful export";
    EXPECT_NE(m_rig.LogText().find(Cp("导出电子锁信息到文件[") + File("out.txt") + "]"),
              std::string::npos);
    EXPECT_FALSE(View()->HasUnsavedChanges()) << "a successful export counts as saved";

    // Back in, under group 6: same barcodes, states and codes in the same order.
    View()->GetGroupCombo()->SetSelection(1);
    View()->OnSelchangeGroup();
    AnswerFile(File("out.txt"));
    View()->OnImportAuthCodes();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"6", "6", "6"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{Barcode(3), Barcode(2), Barcode(1)}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"已解锁", "已解锁", "未解锁"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{AuthCode(3), "", AuthCode(7)}));
    EXPECT_EQ(Column(6), (std::vector<std::string>{"", "", ""}));
}

TEST_F(RecordFileTest, ExportFailuresKeepEarlierFiles) {
    struct Case {
        const char* name;
        bool invalidRow;
        std::string path;
        long sizeLimit; // > 0: the process may write no file beyond this many bytes
        std::string message;
        bool dialogShown;
        bool logged;
    };
    const Case cases[] = {
        {"invalid rows", true, "out.txt", 0, "有 1 个电子锁的信息有误！", false, false},
        {"cannot create", false, "no/such/folder/out.txt", 0, "打开文件失败，无法导出电子锁信息！",
         true, false},
        {"device that is full", false, "/dev/full", 0, "保存文件失败，电子锁信息未完整导出！", true,
         true},
        {"disk full on a regular file", false, "out.txt", 100,
         "保存文件失败，电子锁信息未完整导出！", true, true},
    };
    const std::string earlier = "EARLIER CONTENT\r\n";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start({MixedGroup(1)});
        if (k.invalidRow)
            View()->OnManualEntry();
        const std::string path = k.path[0] == '/' ? k.path : File(k.path.c_str());
        if (k.path == "out.txt")
            WriteFile(path, earlier);
        AnswerFile(path);
        const std::string logBefore = m_rig.LogText();
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        if (k.sizeLimit > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = saved;
            limit.rlim_cur = static_cast<rlim_t>(k.sizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        View()->OnSaveToFile();
        setrlimit(RLIMIT_FSIZE, &saved);

        EXPECT_EQ(PromptTexts(), (std::vector<std::string>{k.message}));
        EXPECT_EQ(m_fileRequests.size(), k.dialogShown ? 1u : 0u);
        EXPECT_EQ(m_rig.LogText().size() > logBefore.size(), k.logged);
        if (k.path == "out.txt") {
            EXPECT_EQ(ReadFile(path), earlier);
        }
        struct stat device {};
        ASSERT_EQ(stat("/dev/full", &device), 0);
        EXPECT_TRUE(S_ISCHR(device.st_mode)) << "a device is never replaced";
        for (const auto& entry : fs::directory_iterator(m_rig.Dir()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << "temporary file left: " << entry.path();
        m_fileRequests.clear();
        m_rig.Stop();
    }
}

TEST_F(RecordFileTest, EmptyListExportsAnEmptyFile) {
    Start({SimGroup(1, {})});
    AnswerFile(File("empty.txt"));
    View()->OnSaveToFile();
    EXPECT_TRUE(fs::exists(File("empty.txt")));
    EXPECT_EQ(ReadFile(File("empty.txt")), "");
    EXPECT_TRUE(PromptTexts().empty());
    EXPECT_NE(m_rig.LogText().find(Cp("导出电子锁信息到文件[")), std::string::npos);
}

// A link keeps pointing at the file, which gets the export.
TEST_F(RecordFileTest, ExportOntoASymbolicLinkWritesTheFileItPointsTo) {
    Start({SimGroup(1, {})});
    fs::create_directory(File("real"));
    WriteFile(File("real/codes.txt"), "old\r\n");
    fs::create_symlink("real/codes.txt", File("link.txt"));
    AnswerFile(File("link.txt"));
    View()->OnSaveToFile();
    EXPECT_TRUE(fs::is_symlink(File("link.txt")));
    EXPECT_EQ(ReadFile(File("real/codes.txt")), "");
    EXPECT_TRUE(PromptTexts().empty());
}

TEST_F(RecordFileTest, CtrlSAndCtrlIOpenTheFileDialogs) {
    Start({MixedGroup(1)});
    AnswerFile(""); // cancelled: nothing changes
    m_rig.Frame()->Raise();
    List()->SetFocus();
    auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            wxMilliSleep(10);
            PumpEvents();
        }
    };
    settle();
    wxUIActionSimulator input;
    input.Char('s', wxMOD_CONTROL);
    settle();
    input.Char('i', wxMOD_CONTROL);
    settle();
    ASSERT_EQ(m_fileRequests.size(), 2u);
    EXPECT_TRUE(m_fileRequests[0].save);
    EXPECT_FALSE(m_fileRequests[1].save);
    EXPECT_EQ(Rows(), 3);
}

namespace {

// The real save dialog, driven as an operator drives it: once it shows (it
// takes the keyboard focus as it opens), the name field is cleared and
// `typed` is entered with real key presses. A dialog still open after 15 s is
// cancelled with Escape.
wxString SaveDialogTyping(wxWindow* parent, const wxString& typed) {
    wxTimer timer;
    int ticks = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxUIActionSimulator input;
        if (++ticks == 5) {
            input.Char('a', wxMOD_CONTROL); // the whole name, extension included
            input.Text(typed.utf8_str());
            input.Char(WXK_RETURN);
        } else if (ticks % 25 == 0) {
            input.Char(WXK_ESCAPE);
        }
    });
    timer.Start(200);
    prompts::SetFileHandler({});
    return prompts::ChooseFile(
        {parent, true, "export.txt", wxString::FromUTF8("文本文件 (*.txt)|*.txt||"), "txt"});
}

} // namespace

// Names as the operator types them into the real save dialog: ".txt" is
// added only to a new name without one, and replacing a file is the
// program's own question, in Chinese, with No as its default. A name typed
// without extension whose .txt file exists used to crash the program while
// that question was built; a name that existed as typed got the toolkit's
// question (in English under the C locale).
TEST_F(RecordFileTest, TheSaveDialogTakesTypedNamesAndAsksBeforeReplacing) {
    struct Case {
        const char* typed;
        const char* chosen; // "" when the answer No kept the file
        bool asked;
    };
    const Case cases[] = {
        {"codes", "", true},
        {"codes.txt", "", true},
        {"new", "new.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Start({MixedGroup(1)});
        const std::filesystem::path dir = m_rig.Dir();
        test_files::WriteFile(dir / "codes.txt", "kept\r\n");
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(dir); // where the dialog opens
        m_rig.Answers().push_back(prompts::Answer::No);
        const wxString chosen = SaveDialogTyping(m_rig.Frame(), c.typed);
        std::filesystem::current_path(before);
        EXPECT_EQ(chosen.utf8_string(), *c.chosen ? (dir / c.chosen).string() : "");
        ASSERT_EQ(m_rig.Prompts().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_NE(m_rig.Prompts()[0].text.find("codes.txt 已存在。"), std::string::npos)
                << m_rig.Prompts()[0].text;
            EXPECT_TRUE(m_rig.Prompts()[0].defaultNo);
        }
        EXPECT_EQ(test_files::ReadFile(dir / "codes.txt"), "kept\r\n");
        m_rig.Stop();
    }
}
