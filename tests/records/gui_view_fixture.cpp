/*
 * Helpers that build the simulator's store of groups and records, and the fixture's methods that
 * drive the record view and read back its list, prompts and commands. Start runs the rig,
 * optionally reads from the unlocker, then calls Forget, so a test's checks see only what follows.
 * Every wx assertion is made to fail the run through a global test environment.
 */
#include "gui_view_fixture.h"

#include "tests/common/wx_test_main.h"
#include "text/cp936.h"

#include <wx/textctrl.h>

// The record view must never hand wx something it refuses: any wx assertion
// fails the run.
[[maybe_unused]] static ::testing::Environment* const kWxAssertionsFailTheRun =
    ::testing::AddGlobalTestEnvironment(new wx_test::AssertionsFailTheRun);

std::string Cp(const char* utf8) {
    return text::ToCp936(utf8);
}

unlocker_sim::LockRecord SimRecord(const std::string& barcode, const std::string& state,
                                   const std::string& auth, const std::string& method,
                                   const std::string& collectedAt) {
    // The model is fixed, and the collection method goes after the collection time in the record,
    // the reverse of the parameter order.
    return {barcode, "KFR-35W/BP2N1", state, auth, collectedAt, method};
}

unlocker_sim::Group SimGroup(int number, std::vector<unlocker_sim::LockRecord> records) {
    // The label is the number followed by 号仓库 in code page 936, e.g. group 4 shows as "4: 4号仓库,
    // 创建时间：2024-05-06 09:22:17".
    return {number, std::to_string(number) + Cp("号仓库"), "2024-05-06 09:22:17",
            std::move(records)};
}

std::string Barcode(int n) {
    std::string code = "B" + std::to_string(n);
    // Padded with 'X' to 16 bytes: Barcode(21) is "B21" followed by 13 'X'; AuthCode(3) is
    // likewise "A3" and 30 'F'.
    code.resize(16, 'X');
    return code;
}

std::string AuthCode(int n) {
    std::string code = "A" + std::to_string(n);
    code.resize(32, 'F');
    return code;
}

void RecordViewTest::Start(std::vector<unlocker_sim::Group> groups, bool refresh, bool connect) {
    unlocker_sim::Options options;
    options.groups = std::move(groups);
    std::string error;
    // A failed ASSERT here returns from Start only, so the calling test runs on.
    ASSERT_TRUE(m_rig.Start(std::move(options), connect, &error)) << error;
    if (refresh)
        View()->RefreshFromUnlocker();
    Forget();
}

void RecordViewTest::Forget() {
    m_rig.Prompts().clear();
    m_rig.Sim().ClearReceived();
}

std::string RecordViewTest::Cell(int row, int col) const {
    return List()->GetItemText(row, col).utf8_string();
}

std::vector<std::string> RecordViewTest::Column(int col) const {
    std::vector<std::string> texts;
    for (int row = 0; row < Rows(); ++row)
        texts.push_back(Cell(row, col));
    return texts;
}

ColorRef RecordViewTest::RowColour(int row) const {
    const GridRowRecord* record = List()->GetRowRecord(row);
    // A row without a record reads as colour 0; otherwise the first cell's background.
    return record ? record->colors.backColors.at(0) : 0;
}

std::vector<ColorRef> RecordViewTest::RowColours() const {
    std::vector<ColorRef> colours;
    for (int row = 0; row < Rows(); ++row)
        colours.push_back(RowColour(row));
    return colours;
}

std::vector<std::string> RecordViewTest::PromptTexts() {
    std::vector<std::string> texts;
    for (const Prompt& prompt : m_rig.Prompts())
        texts.push_back(prompt.text);
    return texts;
}

std::vector<std::string> RecordViewTest::Messages() {
    std::vector<std::string> texts;
    for (const Prompt& prompt : m_rig.Prompts())
        if (prompt.buttons == prompts::Buttons::Ok)
            texts.push_back(prompt.text);
    return texts;
}

void RecordViewTest::WriteAnsweringYes() {
    m_rig.Answers().push_back(prompts::Answer::Yes);
    View()->OnWriteToUnlocker();
}

std::vector<std::string> RecordViewTest::Commands() {
    return m_rig.Sim().ReceivedCommands();
}

std::vector<std::string> RecordViewTest::ChangingCommands() {
    std::vector<std::string> changing;
    // rfind from position 0 is a prefix test: "AT+IREADLOCK2=3" is a read and is left out.
    for (const std::string& command : Commands())
        if (command.rfind("AT+IREAD", 0) != 0)
            changing.push_back(command);
    return changing;
}

void RecordViewTest::Edit(int row, int col, const char* utf8) {
    ASSERT_TRUE(List()->StartCellEdit(row, col));
    List()->GetCellEditor()->SetValue(wxString::FromUTF8(utf8));
    // Committing with true, then pumping events, lets the queued edit handlers run before the test
    // looks at the list.
    List()->EndCellEdit(true);
    PumpEvents();
}

void RecordViewTest::Select(int row) {
    List()->SetAllRowStates(RS_SELECTED, RS_UNSELECTED);
    List()->SetRowStates(row, RS_SELECTED | RS_FOCUSED);
}
