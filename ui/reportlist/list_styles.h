// Window, extended and header styles of CGridListCtrl as Win32 bit masks, and
// the arithmetic that keeps the forced bits in place. Pure: no wx, so that the
// rules can be checked on plain numbers. The wx control maps the bits that
// have a wx equivalent onto wxListCtrl (see grid_list_ctrl.h).
#pragma once

#include <cstdint>

using StyleBits = std::uint32_t;

// The names spell the Win32 ones differently so that they never meet the
// macros of the Windows headers.

// Window style bits (list view and window).
constexpr StyleBits kLvsReport = 0x0001;
constexpr StyleBits kLvsTypeMask = 0x0003;
constexpr StyleBits kLvsSingleSel = 0x0004;
constexpr StyleBits kLvsShowSelAlways = 0x0008;
constexpr StyleBits kLvsEditLabels = 0x0200;
constexpr StyleBits kLvsNoScroll = 0x2000;
constexpr StyleBits kLvsNoColumnHeader = 0x4000;
constexpr StyleBits kLvsNoSortHeader = 0x8000;
constexpr StyleBits kWsHScroll = 0x00100000;
constexpr StyleBits kWsVScroll = 0x00200000;
constexpr StyleBits kWsBorder = 0x00800000;
constexpr StyleBits kWsVisible = 0x10000000;
constexpr StyleBits kWsChild = 0x40000000;

// Extended list style bits.
constexpr StyleBits kLvsExGridLines = 0x0001;
constexpr StyleBits kLvsExSubItemImages = 0x0002;
constexpr StyleBits kLvsExFullRowSelect = 0x0020;

// Header style bit: the header reacts to clicks.
constexpr StyleBits kHdsButtons = 0x0002;

// Always cleared: no-scroll, label editing and bit 0x0002 of the view type.
constexpr StyleBits kStyleAlwaysClear = kLvsNoScroll | kLvsEditLabels | 0x0002;
// Always set: child, visible, both scroll bars, report view.
constexpr StyleBits kStyleAlwaysSet = kWsChild | kWsVisible | kWsVScroll | kWsHScroll | kLvsReport;
// The four window bits that ModifyStyle can never remove.
constexpr StyleBits kStyleNeverRemoved = kWsChild | kWsVisible | kWsVScroll | kWsHScroll;
// Always part of the extended style: full-row selection and sub-item images.
constexpr StyleBits kExStyleAlwaysSet = kLvsExFullRowSelect | kLvsExSubItemImages;

static_assert(kStyleAlwaysClear == 0x2202);
static_assert(kStyleAlwaysSet == 0x50300001);
static_assert(kExStyleAlwaysSet == 0x22);

// The forced window style applied to `style`.
constexpr StyleBits ForceWindowStyle(StyleBits style) {
    return (style & ~kStyleAlwaysClear) | kStyleAlwaysSet;
}

// The bits ModifyStyle really removes for a requested `remove`: the request
// less the four protected bits, plus no-scroll, label editing and both
// view-type bits (kLvsReport comes back with the added bits).
constexpr StyleBits ModifyStyleRemoveMask(StyleBits remove) {
    return (remove & ~kStyleNeverRemoved) | kStyleAlwaysClear | kLvsTypeMask;
}

// The bits ModifyStyle really adds for a requested `add`.
constexpr StyleBits ModifyStyleAddMask(StyleBits add) {
    return ForceWindowStyle(add);
}

// The window style after ModifyStyle(remove, add) on `current`.
constexpr StyleBits ApplyModifyStyle(StyleBits current, StyleBits remove, StyleBits add) {
    return (current & ~ModifyStyleRemoveMask(remove)) | ModifyStyleAddMask(add);
}

static_assert(ModifyStyleRemoveMask(0) == 0x2203);

// The extended style stored for a requested `style`.
constexpr StyleBits ForceExtendedStyle(StyleBits style) {
    return style | kExStyleAlwaysSet;
}

// The extended style with grid lines switched on or off.
constexpr StyleBits WithGridLines(StyleBits exStyle, bool show) {
    return show ? (exStyle | kLvsExGridLines) : (exStyle & ~kLvsExGridLines);
}

// Header style of a list created with `windowStyle`: buttons unless the list
// has no sort header.
constexpr StyleBits InitialHeaderStyle(StyleBits windowStyle) {
    return (windowStyle & kLvsNoSortHeader) ? 0 : kHdsButtons;
}

// Header style after the window style went from `before` to `after`: a change
// of kLvsNoSortHeader switches the header's buttons; otherwise it stays.
constexpr StyleBits HeaderStyleAfterStyleChange(StyleBits header, StyleBits before,
                                                StyleBits after) {
    if (((before ^ after) & kLvsNoSortHeader) == 0)
        return header;
    return (after & kLvsNoSortHeader) ? (header & ~kHdsButtons) : (header | kHdsButtons);
}
