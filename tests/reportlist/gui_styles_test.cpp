// Forced window and extended styles: the bit arithmetic, and the control
// keeping it and mapping it onto the wx list.
#include "tests/reportlist/gui_harness.h"

#include "ui/reportlist/list_styles.h"

// Checks the pure style arithmetic first, then a CGridListCtrl built by GridFixture, whose m_list
// and m_parent the later tests use. The pure functions take a style word and return it with the
// forced bits set and the unwanted ones cleared, so ForceWindowStyle, ApplyModifyStyle,
// ForceExtendedStyle and the header helpers can be checked with plain numbers. The fixture tests
// then show the control holding the same words, returning them from GetStyle and GetExtendedStyle,
// and turning chosen bits into wx flags such as wxLC_SINGLE_SEL, wxLC_HRULES and wxLC_NO_HEADER.
// Make creates m_list from a template style, and Columns and AddRow fill it.
TEST(ListStyleBits, ForcedWindowStyleClearsAndSetsItsBits) {
    // With nothing asked for, the result is just the forced value 0x50300001; the next check shows
    // that value ORed onto whatever other bits survive.
    EXPECT_EQ(ForceWindowStyle(0), 0x50300001u);
    // No-scroll, label editing and view-type bit 0x2 go; other bits stay.
    EXPECT_EQ(ForceWindowStyle(0x2202u | kWsBorder | kLvsSingleSel | kLvsNoSortHeader),
              0x50300001u | kWsBorder | kLvsSingleSel | kLvsNoSortHeader);
    // An icon-type view (0x0000), small icons (0x0002) or list (0x0003) all
    // end as a report.
    EXPECT_EQ(ForceWindowStyle(0x0002u) & kLvsTypeMask, kLvsReport);
    // Every view type collapses to kLvsReport once masked with kLvsTypeMask, so 0x0003 ends with
    // the same type bits as 0x0002.
    EXPECT_EQ(ForceWindowStyle(0x0003u) & kLvsTypeMask, kLvsReport);
}

TEST(ListStyleBits, ModifyStyleNeverRemovesTheForcedBits) {
    const StyleBits current = ForceWindowStyle(kWsBorder | kLvsShowSelAlways);
    // Removing every bit with 0xFFFFFFFF still keeps kStyleNeverRemoved and the report type, while
    // the optional border and show-selection bits do go.
    const StyleBits after = ApplyModifyStyle(current, 0xFFFFFFFFu, 0);
    EXPECT_EQ(after & kStyleNeverRemoved, kStyleNeverRemoved);
    EXPECT_EQ(after & kLvsTypeMask, kLvsReport);
    EXPECT_EQ(after & (kWsBorder | kLvsShowSelAlways), 0u);
    // Asking for the list view type (3) or no-scroll still gives a report
    // that scrolls.
    const StyleBits listView = ApplyModifyStyle(current, 0, 0x0003u | kLvsNoScroll);
    EXPECT_EQ(listView & kLvsTypeMask, kLvsReport);
    EXPECT_EQ(listView & kLvsNoScroll, 0u);
    // The log view's call adds show-selection-always.
    EXPECT_EQ(ApplyModifyStyle(0x50300001u, 0, 9), 0x50300009u);
    // The remove mask passed on drops kWsChild and kWsVisible and always carries 0x2203, so a
    // caller can never remove the forced bits and always clears those the first test clears.
    EXPECT_EQ(ModifyStyleRemoveMask(kWsChild | kWsVisible | kLvsSingleSel),
              0x2203u | kLvsSingleSel);
}

TEST(ListStyleBits, ExtendedStyleAlwaysHasFullRowSelectAndSubItemImages) {
    EXPECT_EQ(ForceExtendedStyle(0), 0x22u);
    // 0x861 | 0x22 = 0x863: the two forced bits join whatever else was asked for.
    EXPECT_EQ(ForceExtendedStyle(0x861), 0x863u);
    // Grid lines are the 0x1 bit alone: 0x22 becomes 0x23 and back again.
    EXPECT_EQ(WithGridLines(0x22, true), 0x23u);
    EXPECT_EQ(WithGridLines(0x23, false), 0x22u);
}

TEST(ListStyleBits, HeaderButtonsFollowTheSortHeaderBit) {
    // Header buttons follow kLvsNoSortHeader: without it the header gets kHdsButtons, with it
    // none.
    EXPECT_EQ(InitialHeaderStyle(0), kHdsButtons);
    EXPECT_EQ(InitialHeaderStyle(kLvsNoSortHeader), 0u);
    // The arguments are the current header style, then the old and new list styles; only a change
    // in kLvsNoSortHeader moves the buttons.
    EXPECT_EQ(HeaderStyleAfterStyleChange(0, kLvsNoSortHeader, 0), kHdsButtons);
    EXPECT_EQ(HeaderStyleAfterStyleChange(kHdsButtons, 0, kLvsNoSortHeader), 0u);
    // Other changes leave the header as it is (EnableHeaderSort may have
    // switched it).
    EXPECT_EQ(HeaderStyleAfterStyleChange(kHdsButtons, kLvsNoSortHeader, kLvsNoSortHeader | 8),
              kHdsButtons);
}

using GridStyles = GridFixture;

TEST_F(GridStyles, CreatedControlHasTheForcedStyles) {
    // A fresh control reports exactly the forced words, and header sorting starts on because its
    // style holds no kLvsNoSortHeader.
    EXPECT_EQ(m_list->GetStyle(), 0x50300001u);
    EXPECT_EQ(m_list->GetExtendedStyle(), 0x22u);
    EXPECT_TRUE(m_list->HasFlag(wxLC_REPORT));
    EXPECT_TRUE(m_list->IsShown());
    EXPECT_TRUE(m_list->IsHeaderSortEnabled());
    EXPECT_EQ(m_list->GetParent(), m_parent);
    EXPECT_EQ(m_list->GetId(), 1004);
}

TEST_F(GridStyles, NullRectangleFillsTheParentsClientArea) {
    auto* list = new CGridListCtrl();
    // With a null rectangle, CreateGrid sizes the control to the parent's whole client area at the
    // origin.
    ASSERT_TRUE(list->CreateGrid(m_parent, 1037, nullptr, 0));
    EXPECT_EQ(list->GetRect(), wxRect(wxPoint(0, 0), m_parent->GetClientSize()));
    // A wx window is released with Destroy rather than delete.
    list->Destroy();
}

TEST_F(GridStyles, TemplateStyleBitsAreKeptAndMapped) {
    // 0x2000 and 0x0200 are cleared on creation, as in the first test, while border, single
    // selection and no-sort header stay in GetStyle.
    Make(kWsBorder | kLvsSingleSel | kLvsNoSortHeader | 0x2000 | 0x0200);
    EXPECT_EQ(m_list->GetStyle(), 0x50300001u | kWsBorder | kLvsSingleSel | kLvsNoSortHeader);
    EXPECT_TRUE(m_list->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_FALSE(m_list->IsHeaderSortEnabled());
    // EnableHeaderSort can switch sorting on even though the template asked for kLvsNoSortHeader.
    EXPECT_TRUE(m_list->EnableHeaderSort(true));
    EXPECT_TRUE(m_list->IsHeaderSortEnabled());
}

TEST_F(GridStyles, ModifyStyleKeepsChildVisibleScrollBarsAndReport) {
    Columns("A;B");
    AddRow({"1", "x"});
    AddRow({"2", "y"});
    // ModifyStyle takes the bits to remove, then the bits to add, and returns true when the style
    // changed.
    EXPECT_TRUE(m_list->ModifyStyle(0, kWsBorder | kLvsShowSelAlways));
    EXPECT_EQ(m_list->GetStyle(), 0x50300001u | kWsBorder | kLvsShowSelAlways);
    // Removing all bits leaves just the forced value, and the wx control stays a visible report.
    EXPECT_TRUE(m_list->ModifyStyle(0xFFFFFFFFu, 0));
    EXPECT_EQ(m_list->GetStyle(), 0x50300001u);
    EXPECT_TRUE(m_list->HasFlag(wxLC_REPORT));
    EXPECT_TRUE(m_list->IsShown());

    // The log view's call: report plus show-selection-always.
    m_list->ModifyStyle(0, 9, 0);
    // 9 ORs only 0x8 onto the forced value, as worked in the pure test.
    EXPECT_EQ(m_list->GetStyle(), 0x50300009u);

    // Single selection reaches the wx list without losing rows.
    m_list->ModifyStyle(0, kLvsSingleSel);
    EXPECT_TRUE(m_list->HasFlag(wxLC_SINGLE_SEL));
    // Changing the wx selection mode keeps both rows.
    EXPECT_EQ(m_list->GetRowCount(RS_ALL), 2);
    m_list->ModifyStyle(kLvsSingleSel, 0);
    EXPECT_FALSE(m_list->HasFlag(wxLC_SINGLE_SEL));
    // Removing and adding nothing changes nothing, so the call reports false.
    EXPECT_FALSE(m_list->ModifyStyle(0, 0)) << "nothing changed";
}

TEST_F(GridStyles, ExtendedStyleKeepsFullRowSelectAndGridLinesMapToRules) {
    // SetExtendedStyle returns the style held before the call, and the forced 0x22 stays even when
    // 0 is asked for.
    EXPECT_EQ(m_list->SetExtendedStyle(0), 0x22u);
    EXPECT_EQ(m_list->GetExtendedStyle(), 0x22u);
    // The previous 0x22 comes back; the new word is 0x861 | 0x22.
    EXPECT_EQ(m_list->SetExtendedStyle(0x861), 0x22u);
    EXPECT_EQ(m_list->GetExtendedStyle(), 0x863u);
    // The grid-line bit 0x1 in 0x863 turns on both horizontal and vertical rules.
    EXPECT_TRUE(m_list->HasFlag(wxLC_HRULES));
    EXPECT_TRUE(m_list->HasFlag(wxLC_VRULES));
    // ShowGridLines clears only that bit, so 0x863 becomes 0x862 and the rules go with it.
    m_list->ShowGridLines(false);
    EXPECT_EQ(m_list->GetExtendedStyle(), 0x862u);
    EXPECT_FALSE(m_list->HasFlag(wxLC_HRULES));
    m_list->ShowGridLines(true);
    EXPECT_EQ(m_list->GetExtendedStyle(), 0x863u);
    EXPECT_TRUE(m_list->HasFlag(wxLC_VRULES));
}

TEST_F(GridStyles, NoColumnHeaderDisablesHeaderSortAndEditAlignment) {
    // Without a column header, header sort cannot be enabled and EnableHeaderSort reports false.
    Make(kLvsNoColumnHeader);
    EXPECT_TRUE(m_list->HasFlag(wxLC_NO_HEADER));
    Columns("A,100,2");
    EXPECT_FALSE(m_list->EnableHeaderSort(true));
    EXPECT_FALSE(m_list->IsHeaderSortEnabled());
    // The column defined with a third field of 2 still reports left edit alignment while the
    // header is hidden.
    EXPECT_EQ(m_list->GetColumnEditAlign(0), EDIT_ALIGN_LEFT);
    m_list->ModifyStyle(kLvsNoColumnHeader, 0);
    EXPECT_FALSE(m_list->HasFlag(wxLC_NO_HEADER));
    // Bringing the header back by removing kLvsNoColumnHeader restores the column's right
    // alignment.
    EXPECT_EQ(m_list->GetColumnEditAlign(0), EDIT_ALIGN_RIGHT);
}

TEST_F(GridStyles, ImageListIsSetAndPreviousReturned) {
    wxImageList images(16, 16);
    wxImageList others(16, 16);
    // SetImageList returns the list it replaces, nullptr the first time; the default and the small
    // lookup give the same list.
    EXPECT_EQ(m_list->SetImageList(&images), nullptr);
    EXPECT_EQ(m_list->GetImageList(), &images);
    EXPECT_EQ(m_list->GetImageList(wxIMAGE_LIST_SMALL), &images);
    EXPECT_EQ(m_list->SetImageList(&others), &images);
    // Setting nullptr leaves the control holding neither stack list before they go out of scope.
    EXPECT_EQ(m_list->SetImageList(nullptr), &others);
    EXPECT_EQ(m_list->GetImageList(), nullptr);
}
