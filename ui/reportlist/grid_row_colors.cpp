/*
 * Keeps up to four colours in the inline array and more in a heap block whose capacity is above
 * four, so OnHeap tells the place from m_capacity alone. Reserve only grows, copying the present
 * colours before freeing the old block. Free releases a heap block and marks the list inline
 * again. TakeFrom takes over a heap block or copies inline values, leaving the source empty and
 * inline. GridRowColors edits both lists at the same index.
 */
#include "ui/reportlist/grid_row_colors.h"

#include <stdexcept>

ColorList& ColorList::operator=(const ColorList& other) {
    if (this != &other)
        Assign(other.begin(), other.size());
    return *this;
}

ColorList& ColorList::operator=(ColorList&& other) noexcept {
    if (this != &other) {
        Free();
        TakeFrom(other);
    }
    return *this;
}

ColorList& ColorList::operator=(std::initializer_list<ColorRef> values) {
    Assign(values.begin(), values.size());
    return *this;
}

void ColorList::assign(std::size_t count, ColorRef value) {
    // Size 0 before Reserve means no stale colours are copied into a new block.
    m_size = 0;
    Reserve(count);
    std::fill(data(), data() + count, value);
    m_size = static_cast<std::uint32_t>(count);
}

void ColorList::Assign(const ColorRef* values, std::size_t count) {
    m_size = 0;
    Reserve(count);
    std::copy(values, values + count, data());
    m_size = static_cast<std::uint32_t>(count);
}

const ColorRef& ColorList::at(std::size_t index) const {
    if (index >= m_size)
        throw std::out_of_range("ColorList::at");
    return data()[index];
}

void ColorList::insert(std::size_t index, ColorRef value) {
    index = std::min<std::size_t>(index, m_size);
    if (m_size == m_capacity)
        Reserve(std::size_t{m_capacity} * 2);
    ColorRef* colors = data();
    // copy_backward because the ranges overlap when shifting right.
    std::copy_backward(colors + index, colors + m_size, colors + m_size + 1);
    colors[index] = value;
    ++m_size;
}

void ColorList::erase(std::size_t index) {
    if (index >= m_size)
        return;
    ColorRef* colors = data();
    std::copy(colors + index + 1, colors + m_size, colors + index);
    --m_size;
}

void ColorList::Reserve(std::size_t capacity) {
    if (capacity <= m_capacity)
        return;
    auto* room = new ColorRef[capacity];
    std::copy(begin(), end(), room);
    Free();
    m_heap = room;
    m_capacity = static_cast<std::uint32_t>(capacity);
}

void ColorList::TakeFrom(ColorList& other) noexcept {
    if (other.OnHeap()) {
        m_heap = other.m_heap;
    } else {
        std::copy(other.m_inPlace, other.m_inPlace + other.m_size, m_inPlace);
    }
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    // The source is marked inline so that its destructor does not free the block now owned here.
    other.m_capacity = kInPlace;
    other.m_size = 0;
}

void ColorList::Free() noexcept {
    if (OnHeap())
        delete[] m_heap;
    m_capacity = kInPlace;
}

void GridRowColors::InsertColumn(std::size_t index, ColorRef text, ColorRef back) {
    textColors.insert(index, text);
    backColors.insert(index, back);
}

void GridRowColors::EraseColumn(std::size_t index) {
    textColors.erase(index);
    backColors.erase(index);
}
