// Cell background colours: the row and column rules, the window-colour reset,
// and the whole-row colour reaching the screen on this platform.
#include "tests/reportlist/gui_harness.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <cstdlib>

namespace {

// The record view's row colours.
constexpr ColorRef kValidEven = 0xFFFFFF;
constexpr ColorRef kValidOdd = 0xC0FFFF;
constexpr ColorRef kInvalid = 0x64C8FF;
constexpr ColorRef kManual = 0xF0FFF0;

} // namespace

class GridColour : public GridFixture {
protected:
    void Grid(int rows, int cols) {
        std::string columnSpec;
        for (int c = 0; c < cols; ++c)
            columnSpec += "C" + std::to_string(c) + ",90;";
        Columns(columnSpec.c_str());
        for (int r = 0; r < rows; ++r) {
            std::vector<std::string> cells;
            for (int c = 0; c < cols; ++c)
                cells.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
            AddRow(cells);
        }
    }
    std::vector<ColorRef> Backs(int row) const {
        return m_list->GetRowRecord(row)->colors.backColors;
    }
};

TEST_F(GridColour, RowAndColumnRules) {
    Grid(8, 4);
    const std::vector<ColorRef> plain(4, WindowColour());

    // Row 5, column -1: every cell of row 5 and nothing else.
    m_list->SetCellBkColor(5, -1, kInvalid, true);
    EXPECT_EQ(Backs(5), std::vector<ColorRef>(4, kInvalid));
    for (int r = 0; r < 8; ++r) {
        if (r != 5) {
            EXPECT_EQ(Backs(r), plain) << r;
        }
    }

    // Row -1, column 2: column 2 of every row.
    m_list->SetCellBkColor(-1, 2, kValidOdd, false);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(Backs(r)[2], kValidOdd) << r;
    EXPECT_EQ(Backs(5)[1], kInvalid);
    EXPECT_EQ(Backs(4)[1], WindowColour());

    // One cell.
    m_list->SetCellBkColor(3, 1, kManual, false);
    EXPECT_EQ(Backs(3),
              (std::vector<ColorRef>{WindowColour(), kManual, kValidOdd, WindowColour()}));

    // Out-of-range row and column behave as -1.
    m_list->SetCellBkColor(99, 77, kValidEven, false);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(Backs(r), std::vector<ColorRef>(4, kValidEven)) << r;

    // -1, -1, -1: every cell back to the window colour.
    m_list->SetCellBkColor(5, -1, kInvalid, false);
    m_list->SetCellBkColor(-1, -1, static_cast<ColorRef>(-1), true);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(Backs(r), plain) << r;
    // Text colours are never changed.
    EXPECT_EQ(m_list->GetRowRecord(0)->colors.textColors.size(), 4u);
}

TEST_F(GridColour, WholeRowColourReachesTheWxItem) {
    Grid(4, 3);
    m_list->SetCellBkColor(0, -1, kValidEven, true);
    m_list->SetCellBkColor(1, -1, kValidOdd, true);
    m_list->SetCellBkColor(2, -1, kInvalid, true);
    EXPECT_EQ(m_list->GetItemBackgroundColour(0), ToWx(kValidEven));
    EXPECT_EQ(m_list->GetItemBackgroundColour(1), wxColour(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(m_list->GetItemBackgroundColour(2), wxColour(0xFF, 0xC8, 0x64));
    EXPECT_EQ(m_list->GetItemBackgroundColour(3), ToWx(WindowColour()));
    m_list->SetCellBkColor(-1, -1, static_cast<ColorRef>(-1), true);
    EXPECT_EQ(m_list->GetItemBackgroundColour(2), ToWx(WindowColour()));
}

// Colours every row as the record view does and reads the screen back: the
// whole-row backgrounds must show. Leaves the picture in the temporary
// directory for a look.
TEST_F(GridColour, WholeRowColoursShowOnScreen) {
    Columns(kLockColumns);
    m_list->ShowGridLines(true);
    const ColorRef colours[] = {kValidEven, kValidOdd, kInvalid, kManual, kValidOdd, kInvalid};
    for (int r = 0; r < 6; ++r) {
        AddRow({std::to_string(r + 1), "0",
                r % 3 == 2 ? "bad" : "690123456789012" + std::to_string(r), "-", "未解锁", "",
                "2024-01-02 03:04:05", "手工录入"});
        m_list->SetCellBkColor(r, -1, colours[r], true);
    }
    m_frame->Raise();
    m_frame->Update();
    Pump();
    wxMilliSleep(200);
    Pump();

    wxWindow* area = m_list->GetListArea();
    const wxSize size = m_frame->GetClientSize();
    const wxPoint origin = m_frame->ClientToScreen(wxPoint(0, 0));
    wxBitmap shot(size.x, size.y, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        ASSERT_TRUE(memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y));
    }
    const char* dir = std::getenv("TMPDIR");
    const wxString path = wxString(dir && *dir ? dir : "/tmp") + "/quillon-gridlist-colours.png";
    EXPECT_TRUE(shot.SaveFile(path, wxBITMAP_TYPE_PNG));
    const wxImage image = shot.ConvertToImage();

    for (int r = 0; r < 6; ++r) {
        // A blank spot of the wide authorization-code column (5), away from
        // grid lines: its pixel is the row's background.
        wxRect cell;
        ASSERT_TRUE(m_list->GetSubItemRect(r, 5, cell, wxLIST_RECT_BOUNDS));
        const wxPoint inFrame = m_frame->ScreenToClient(
            m_list->ClientToScreen(wxPoint(cell.x + cell.width - 20, cell.y + cell.height / 2)));
        ASSERT_TRUE(wxRect(size).Contains(inFrame));
        const wxColour pixel(image.GetRed(inFrame.x, inFrame.y),
                             image.GetGreen(inFrame.x, inFrame.y),
                             image.GetBlue(inFrame.x, inFrame.y));
        EXPECT_EQ(pixel, ToWx(colours[r]))
            << "row " << r << " at " << inFrame.x << "," << inFrame.y << " in " << path;
    }
    (void)area;
}
