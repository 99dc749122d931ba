// The write the operator follows and stops: the progress dialog counts the
// records written of the total, estimates the time left, speaks only
// Chinese, and its Cancel (the button clicked, Esc, the window closed) stops
// the write after the current record; the stopped write is reported with
// its counts. Real dialog, real input events, the real library and the
// simulated unlocker.
#include "gui_view_fixture.h"

#include <algorithm>
#include <functional>
#include <regex>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

constexpr int kRecords = 3000;
constexpr int kCancelAt = 200;

wxGenericProgressDialog* OpenProgressDialog() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window);
            dialog != nullptr && dialog->IsShown())
            return dialog;
    }
    return nullptr;
}

template <class T> void Collect(wxWindow* window, std::vector<T*>& found) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* match = dynamic_cast<T*>(child))
            found.push_back(match);
        Collect(child, found);
    }
}

template <class T> std::vector<T*> All(wxWindow* window) {
    std::vector<T*> found;
    Collect(window, found);
    return found;
}

} // namespace

TEST_F(RecordViewTest, CancelStopsALargeWriteAfterTheCurrentRecordAndReportsTheCounts) {
    enum class Stop { ClickCancel, Escape, CloseWindow };
    for (const Stop stop : {Stop::ClickCancel, Stop::Escape, Stop::CloseWindow}) {
        SCOPED_TRACE(static_cast<int>(stop));
        std::vector<unlocker_sim::LockRecord> records;
        for (int i = 1; i <= kRecords; ++i)
            records.push_back(SimRecord(Barcode(i), "1", AuthCode(i)));
        Start({SimGroup(1, std::move(records))});
        ASSERT_EQ(Rows(), kRecords);
        Forget();
        // Paced answers: the write lasts long enough to be stopped midway.
        unlocker_sim::Faults paced;
        paced.baud = 38400;
        m_rig.Sim().SetFaults(paced);

        std::vector<std::string> texts; // what the dialog said when stopped
        int shownCount = -1;
        bool stopped = false;
        int retries = 0;
        bool sawStopping = false; // the dialog said that it stops
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxGenericProgressDialog* dialog = OpenProgressDialog();
            if (dialog == nullptr)
                return;
            if (stopped) {
                // Once the dialog says it stops, the read-back at full speed;
                // an Esc that went astray (no window manager to focus the
                // dialog) is pressed again.
                const auto labels = All<wxStaticText>(dialog);
                const bool taken = std::any_of(labels.begin(), labels.end(), [](wxStaticText* t) {
                    return t->GetLabel().utf8_string().find("正在停止") != std::string::npos;
                });
                if (taken && !sawStopping)
                    m_rig.Sim().SetFaults({});
                else if (!taken && stop == Stop::Escape && ++retries % 10 == 0)
                    wxUIActionSimulator().Char(WXK_ESCAPE);
                sawStopping = sawStopping || taken;
                return;
            }
            const auto gauges = All<wxGauge>(dialog);
            if (gauges.empty() || gauges.front()->GetValue() < kCancelAt)
                return;
            shownCount = gauges.front()->GetValue();
            for (wxStaticText* text : All<wxStaticText>(dialog))
                texts.push_back(text->GetLabel().utf8_string());
            for (wxButton* button : All<wxButton>(dialog))
                texts.push_back(button->GetLabel().utf8_string());
            stopped = true;
            wxUIActionSimulator input;
            wxButton* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
            switch (stop) {
            case Stop::ClickCancel:
                input.MouseMove(cancel->GetScreenRect().GetPosition() +
                                cancel->GetScreenRect().GetSize() / 2);
                input.MouseClick();
                break;
            case Stop::Escape:
                // Without a window manager the keys go where the pointer is.
                input.MouseMove(dialog->GetScreenRect().GetPosition() +
                                dialog->GetScreenRect().GetSize() / 2);
                cancel->SetFocus();
                input.Char(WXK_ESCAPE);
                break;
            case Stop::CloseWindow:
                dialog->Close(); // what the window's close button and Alt+F4 ask
                break;
            }
        });
        timer.Start(20);
        WriteAnsweringYes();
        timer.Stop();

        ASSERT_TRUE(stopped) << "no progress dialog counted up to " << kCancelAt;
        EXPECT_TRUE(sawStopping);
        // Chinese only: the count, the estimate, the button.
        bool sawCount = false;
        for (const std::string& text : texts) {
            EXPECT_FALSE(std::regex_search(text, std::regex("[A-Za-z]{2,}"))) << text;
            sawCount =
                sawCount || std::regex_search(text, std::regex(R"(已写入 \d+ / 3000 条记录)"));
        }
        EXPECT_TRUE(sawCount);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "取消"), texts.end());
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("剩余时间：约 ") != std::string::npos;
        }));

        // Stopped after the record in hand: the lines sent are the first
        // ones, in order, and the rest never went out.
        const std::vector<std::string> commands = Commands();
        const int sent = static_cast<int>(
            std::count_if(commands.begin(), commands.end(),
                          [](const std::string& c) { return c.rfind("AT+IWRITELOCK=", 0) == 0; }));
        EXPECT_GE(sent, shownCount);
        EXPECT_LT(sent, kRecords);
        ASSERT_GE(commands.size(), static_cast<std::size_t>(sent) + 1);
        EXPECT_EQ(commands.front(), "AT+IFLUSHGROUP=1");
        EXPECT_EQ(commands[sent], "AT+IWRITELOCK=1," + Barcode(sent) + ",0,1," + AuthCode(sent));
        EXPECT_EQ(commands.back(), "AT+IREADLOCK2=1");
        EXPECT_EQ(m_rig.Sim().Groups().at(0).records.size(), static_cast<std::size_t>(sent));

        const std::string n = std::to_string(sent);
        const std::string rest = std::to_string(kRecords - sent);
        EXPECT_EQ(Messages(),
                  (std::vector<std::string>{
                      "写入已由操作员停止。\n已接受 " + n + " 条，共发送 " + n + " 条，未发送 " +
                      rest + " 条\n写入后读回第 1 组，与写入的记录不一致：缺少 " + rest +
                      " 条，多出 0 条，不同 0 条\n缺少：" + Barcode(sent + 1) + ", " +
                      Barcode(sent + 2) + ", " + Barcode(sent + 3) + ", " + Barcode(sent + 4) +
                      ", " + Barcode(sent + 5) + " 等 " + rest + " 条"}));
        EXPECT_TRUE(View()->HasUnsavedChanges()) << "the list is still work to be written";
        EXPECT_EQ(Rows(), kRecords);
        m_rig.Stop();
    }
}
