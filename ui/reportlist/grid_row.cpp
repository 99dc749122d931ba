/*
 * Packs a row's cells into one std::string. It holds first one 4-byte image index per column, then
 * for each column a 4-byte text length followed by that many bytes. Images are reached at a fixed
 * offset. A text is found by TextAt walking the lengths of the texts before it, so column n costs
 * n hops. Every change keeps both parts in step with m_columns and mirrors column changes into
 * record.colors.
 */
#include "ui/reportlist/grid_row.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kWord = sizeof(std::uint32_t);

// memcpy because offsets that follow text bytes are not aligned for a 4-byte read; the words are
// in host byte order.
std::uint32_t WordAt(const std::string& cells, std::size_t at) {
    std::uint32_t word;
    std::memcpy(&word, cells.data() + at, kWord);
    return word;
}

void PutWord(std::string& cells, std::size_t at, std::uint32_t word) {
    std::memcpy(cells.data() + at, &word, kWord);
}

std::string Word(std::uint32_t word) {
    std::string bytes(kWord, '\0');
    PutWord(bytes, 0, word);
    return bytes;
}

} // namespace

GridRow::GridRow(const std::vector<std::string>& texts, int image, ColorRef textColor,
                 ColorRef backColor)
    : m_columns(static_cast<int>(texts.size())) {
    // Two words per cell plus the text bytes: texts "ab" and "c" need 2*2*4+3 = 19 bytes.
    std::size_t size = texts.size() * 2 * kWord;
    for (const std::string& text : texts)
        size += text.size();
    m_cells.reserve(size);
    for (std::size_t col = 0; col < texts.size(); ++col)
        m_cells += Word(static_cast<std::uint32_t>(col == 0 ? image : -1));
    for (const std::string& text : texts) {
        m_cells += Word(static_cast<std::uint32_t>(text.size()));
        m_cells += text;
    }
    record.colors = GridRowColors(texts.size(), textColor, backColor);
}

std::size_t GridRow::TextAt(int col) const {
    std::size_t at = static_cast<std::size_t>(m_columns) * kWord;
    // Example with two columns and first text "ab": column 1's length word is at 8 + 4 + 2 = 14.
    for (int c = 0; c < col; ++c)
        at += kWord + WordAt(m_cells, at);
    return at;
}

std::string_view GridRow::Text(int col) const {
    if (col < 0 || col >= m_columns)
        return {};
    const std::size_t at = TextAt(col);
    // The view points into m_cells and is invalidated by any change to the row.
    return std::string_view(m_cells).substr(at + kWord, WordAt(m_cells, at));
}

int GridRow::Image(int col) const {
    if (col < 0 || col >= m_columns)
        return -1;
    return static_cast<int>(WordAt(m_cells, static_cast<std::size_t>(col) * kWord));
}

void GridRow::SetText(int col, std::string_view text) {
    if (col < 0 || col >= m_columns)
        return;
    const std::size_t at = TextAt(col);
    // The old length is read before PutWord overwrites it.
    m_cells.replace(at + kWord, WordAt(m_cells, at), text);
    PutWord(m_cells, at, static_cast<std::uint32_t>(text.size()));
}

void GridRow::SetImage(int col, int image) {
    if (col >= 0 && col < m_columns)
        PutWord(m_cells, static_cast<std::size_t>(col) * kWord, static_cast<std::uint32_t>(image));
}

void GridRow::InsertColumn(int col, ColorRef text, ColorRef back) {
    if (col < 0 || col > m_columns)
        return;
    // The text first: its place is counted from the images before the new one.
    m_cells.insert(TextAt(col), Word(0));
    m_cells.insert(static_cast<std::size_t>(col) * kWord, Word(static_cast<std::uint32_t>(-1)));
    ++m_columns;
    record.colors.InsertColumn(static_cast<std::size_t>(col), text, back);
}

void GridRow::EraseColumn(int col) {
    if (col < 0 || col >= m_columns)
        return;
    const std::size_t at = TextAt(col);
    // The text is erased first while the image words still stand, so TextAt's offset stays valid.
    m_cells.erase(at, kWord + WordAt(m_cells, at));
    m_cells.erase(static_cast<std::size_t>(col) * kWord, kWord);
    --m_columns;
    record.colors.EraseColumn(static_cast<std::size_t>(col));
}
