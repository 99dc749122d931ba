// GridRowColors: the colour record every row of CGridListCtrl carries, one
// text colour and one background colour per column. Colours are Win32
// colour values 0x00BBGGRR.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

using ColorRef = std::uint32_t;

// The colours of a row's cells, one per column, with what the list needs of
// a vector. Up to four are kept in place, more on the heap: a list may hold
// millions of rows (the log view has three columns), and a vector per row
// costs an allocation of its own.
class ColorList {
public:
    using value_type = ColorRef;
    using iterator = ColorRef*;
    using const_iterator = const ColorRef*;
    using size_type = std::size_t;

    ColorList() = default;
    ColorList(std::size_t count, ColorRef value) { assign(count, value); }
    ColorList(std::initializer_list<ColorRef> values) { Assign(values.begin(), values.size()); }
    ColorList(const ColorList& other) { Assign(other.begin(), other.size()); }
    ColorList(ColorList&& other) noexcept { TakeFrom(other); }
    ColorList& operator=(const ColorList& other);
    ColorList& operator=(ColorList&& other) noexcept;
    ColorList& operator=(std::initializer_list<ColorRef> values);
    ~ColorList() { Free(); }

    void assign(std::size_t count, ColorRef value);
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    ColorRef* data() { return OnHeap() ? m_heap : m_inPlace; }
    const ColorRef* data() const { return OnHeap() ? m_heap : m_inPlace; }
    ColorRef* begin() { return data(); }
    ColorRef* end() { return data() + m_size; }
    const ColorRef* begin() const { return data(); }
    const ColorRef* end() const { return data() + m_size; }
    ColorRef& operator[](std::size_t index) { return data()[index]; }
    const ColorRef& operator[](std::size_t index) const { return data()[index]; }
    // std::out_of_range for an index past the end.
    const ColorRef& at(std::size_t index) const;
    ColorRef& front() { return data()[0]; }
    const ColorRef& front() const { return data()[0]; }
    ColorRef& back() { return data()[m_size - 1]; }
    const ColorRef& back() const { return data()[m_size - 1]; }
    // `index` past the end appends.
    void insert(std::size_t index, ColorRef value);
    void erase(std::size_t index);

    operator std::vector<ColorRef>() const { return std::vector<ColorRef>(begin(), end()); }
    friend bool operator==(const ColorList& a, const ColorList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const ColorList& a, const std::vector<ColorRef>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr std::uint32_t kInPlace = 4;

    bool OnHeap() const { return m_capacity > kInPlace; }
    void Assign(const ColorRef* values, std::size_t count);
    // Room for `capacity` colours, the present ones kept.
    void Reserve(std::size_t capacity);
    void TakeFrom(ColorList& other) noexcept;
    void Free() noexcept;

    union {
        ColorRef m_inPlace[kInPlace] = {};
        ColorRef* m_heap;
    };
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = kInPlace;
};

// Default colours of a fresh cell (the platform's window text and window
// background); the wx layer reads them from the system at the moment a row or
// column is made and passes them in.
struct GridRowColors {
    ColorList textColors;
    ColorList backColors;

    GridRowColors() = default;
    GridRowColors(std::size_t columns, ColorRef text, ColorRef back)
        : textColors(columns, text), backColors(columns, back) {}

    // Keeps both lists at one entry per column.
    void InsertColumn(std::size_t index, ColorRef text, ColorRef back);
    void EraseColumn(std::size_t index);
    std::size_t ColumnCount() const { return backColors.size(); }
};

// Win32 colour value helpers.
constexpr ColorRef MakeColorRef(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned ColorRefRed(ColorRef c) {
    return c & 0xFFu;
}
constexpr unsigned ColorRefGreen(ColorRef c) {
    return (c >> 8) & 0xFFu;
}
constexpr unsigned ColorRefBlue(ColorRef c) {
    return (c >> 16) & 0xFFu;
}
// A colour argument of -1 (0xFFFFFFFF) stands for the window background.
constexpr ColorRef kDefaultWindowColor = 0xFFFFFFFFu;
