// wx's own texts in the program's windows: Chinese whatever the locale.
#include "app/wx_chinese_texts.h"

#include "frame_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

namespace {

// Walks the whole window tree depth first and keeps the labels of wxStaticText controls only, in
// UTF-8.
void CollectLabels(wxWindow* window, std::vector<std::string>& labels) {
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child))
            labels.push_back(ToU8(child->GetLabel()));
        CollectLabels(child, labels);
    }
}

class WxTextsTest : public ::testing::Test {
protected:
    // Removes the Chinese translations that UseChineseWxTexts installed, so they do not carry over
    // into later tests.
    void TearDown() override { wxTranslations::Set(nullptr); }
};

TEST_F(WxTextsTest, ProgressAndFileDialogTextsAreChinese) {
    ASSERT_TRUE(UseChineseWxTexts());
    {
        wxProgressDialog progress("Quillon", wxString::FromUTF8("正在读取记录……"), 100, nullptr,
                                  wxPD_APP_MODAL | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME);
        // The update and the pump of pending events let the dialog show its time labels before
        // they are collected.
        progress.Update(10);
        Pump();
        std::vector<std::string> labels;
        CollectLabels(&progress, labels);
        const auto has = [&labels](const std::string& text) {
            return std::find(labels.begin(), labels.end(), text) != labels.end();
        };
        EXPECT_TRUE(has("已用时间：")) << labels.size() << " labels";
        EXPECT_TRUE(has("剩余时间："));
        EXPECT_FALSE(has("Elapsed time:"));
    }
    // The file dialogs' buttons are wx's stock labels.
    for (const auto& [id, chinese] : {std::pair{wxID_OPEN, "打开"}, std::pair{wxID_SAVE, "保存"},
                                      std::pair{wxID_CANCEL, "取消"}}) {
        const std::string label = ToU8(wxGetStockLabel(id, wxSTOCK_NOFLAGS));
        // rfind(chinese, 0) == 0 tests that the label starts with the Chinese text, as stock
        // labels may add a mnemonic and an ellipsis after it.
        EXPECT_EQ(label.rfind(chinese, 0), 0u) << label; // "打开(O)..." and the like
    }
}

} // namespace
