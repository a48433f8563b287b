/*
 * Loads a spreadsheet package (a zip of XML parts) into sorted in-memory cells that can be looked
 * up by row and column. The workbook constructor runs the package reader, which follows
 * relationships from the package root to the workbook part, then to shared strings, sheets and
 * core properties. Each part is inflated in blocks and pushed through an expat parser, whose C
 * callbacks forward to a handler class for that kind of part. Text cells point into one deque of
 * strings owned by the workbook, so shared strings must be loaded before the first sheet. Content
 * that breaks the rules raises an internal refusal, which the constructor turns into an
 * UNKNOWN_FORMAT exception.
 */
#include "importexport/excel/XlsxWorkbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <expat.h>
#include <zip.h>

#include "importexport/Exception.h"
#include "serialization/XmlReadLimits.h"
#include "utils/Log.h"

namespace mw::importexport {

// ---- cells and sheets ----

XlsxCell::XlsxCell(std::uint32_t row, std::uint32_t column, double number)
    : m_row(row), m_column(std::uint16_t(column)), m_type(Type::NUMBER), m_number(number)
{
}

// The truth value is kept in the number field as 1.0 or 0.0, and the type tells it apart from a
// real number.
XlsxCell::XlsxCell(std::uint32_t row, std::uint32_t column, bool value)
    : m_row(row), m_column(std::uint16_t(column)), m_type(Type::BOOLEAN), m_number(value ? 1.0 : 0.0)
{
}

// Keeps the pointer without copying the text, so the string must stay at its address for as long
// as the cell is used. The column is cut to 16 bits: 65537 would become 1, so callers must check
// the range first, as the sheet reader does.
XlsxCell::XlsxCell(std::uint32_t row, std::uint32_t column, Type type, const std::string* text)
    : m_row(row), m_column(std::uint16_t(column)), m_type(type), m_text(text)
{
}

// Booleans also give 0.0 here, even though a TRUE cell stores 1.0 in the same field.
double XlsxCell::GetNumber() const noexcept
{
    return m_type == Type::NUMBER ? m_number : 0.0;
}

std::string XlsxCell::ToString() const
{
    switch (m_type) {
    case Type::NUMBER: {
        char buffer[32];
        // to_chars writes the shortest digits that read back as the same double, whatever the
        // locale, so 0.1 gives "0.1". The longest such form takes 24 characters, so 32 are enough.
        // No terminating null is written, hence the string is built from result.ptr.
        const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), m_number);
        return std::string(buffer, result.ptr);
    }
    case Type::BOOLEAN:
        return m_number != 0.0 ? "TRUE" : "FALSE";
    // The remaining types hold text and are built by the constructor that sets m_text.
    default:
        return *m_text;
    }
}

XlsxWorksheet::XlsxWorksheet(std::string title) : m_title(std::move(title)) {}

namespace {

// Orders by row first, then by column. The row index and both lookups depend on this order.
bool CellBefore(const XlsxCell& a, const XlsxCell& b)
{
    return a.GetRow() != b.GetRow() ? a.GetRow() < b.GetRow() : a.GetColumn() < b.GetColumn();
}

bool SameReference(const XlsxCell& a, const XlsxCell& b)
{
    return a.GetRow() == b.GetRow() && a.GetColumn() == b.GetColumn();
}

}  // namespace

// Must run once the cells have been added and before any lookup: it sorts them, drops duplicates
// and builds the row index that FindCell and GetCells search.
void XlsxWorksheet::Finish()
{
    if (!std::is_sorted(m_cells.begin(), m_cells.end(), CellBefore)) {
        // The sort has to be stable: cells with the same reference stay in file order, so the last
        // of them is the one written last. Input that is already in order skips the sort.
        std::stable_sort(m_cells.begin(), m_cells.end(), CellBefore);
    }
    // A reference given twice keeps its last value, as a later write overwrites an earlier.
    auto out = m_cells.begin();
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        // Skips a cell when its successor has the same reference, so the last of a run survives.
        // A1=1, A1=2, B1=3 is compacted in place to A1=2, B1=3.
        if (std::next(it) != m_cells.end() && SameReference(*it, *std::next(it))) {
            continue;
        }
        *out++ = *it;
    }
    m_cells.erase(out, m_cells.end());
    m_cells.shrink_to_fit();

    m_rows.clear();
    // Each span covers the half-open range [begin, end) of one row's cells, and rows without cells
    // get no span. Two cells in row 1 and one in row 3 give the spans {1, 0, 2} and {3, 2, 3}.
    for (std::uint32_t i = 0; i < m_cells.size(); ++i) {
        const XlsxCell& cell = m_cells[i];
        if (m_rows.empty() || m_rows.back().row != cell.GetRow()) {
            m_rows.push_back({cell.GetRow(), i, i});
        }
        m_rows.back().end = i + 1;
        m_highestRow = std::max(m_highestRow, cell.GetRow());
        m_highestColumn = std::max(m_highestColumn, cell.GetColumn());
    }
    m_rows.shrink_to_fit();
}

// Two binary searches: first for the row's span, then for the column within it. Gives null for a
// position without a cell. The pointer leads into m_cells and is valid until that vector changes.
const XlsxCell* XlsxWorksheet::FindCell(std::uint32_t column, std::uint32_t row) const
{
    // Zero is a caller's mistake and throws, whereas a valid position that is merely empty gives
    // null.
    if (column == 0 || row == 0) {
        throw std::invalid_argument("invalid cell reference: row and column count from 1");
    }
    const auto rowIt = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                        [](const RowSpan& span, std::uint32_t value) { return span.row < value; });
    if (rowIt == m_rows.end() || rowIt->row != row) {
        return nullptr;
    }
    const auto begin = m_cells.begin() + rowIt->begin;
    const auto end = m_cells.begin() + rowIt->end;
    const auto cellIt = std::lower_bound(
        begin, end, column, [](const XlsxCell& cell, std::uint32_t value) { return cell.GetColumn() < value; });
    return cellIt != end && cellIt->GetColumn() == column ? &*cellIt : nullptr;
}

// Both bounds are inclusive. The result is one contiguous view, possible because cells are sorted
// by row; it is empty when no stored row lies in the range or when firstRow is greater than
// lastRow.
std::span<const XlsxCell> XlsxWorksheet::GetCells(std::uint32_t firstRow, std::uint32_t lastRow) const
{
    const auto byRow = [](const RowSpan& span, std::uint32_t value) { return span.row < value; };
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), firstRow, byRow);
    if (first == m_rows.end() || first->row > lastRow) {
        return {};
    }
    auto last = std::lower_bound(first, m_rows.end(), lastRow, byRow);
    // The search gives the first row at or after lastRow, so step back unless it is an exact hit.
    // With rows 1, 3 and 7 and a request for 2 to 5, first is row 3 and last moves from row 7 back
    // to row 3. It cannot pass first, whose row is known to be at most lastRow.
    if (last == m_rows.end() || last->row > lastRow) {
        --last;
    }
    return std::span<const XlsxCell>(m_cells.data() + first->begin, last->end - first->begin);
}

// ---- reading the package ----

namespace {

/// Why a package is refused; turned into UNKNOWN_FORMAT at the reader's boundary, with the
/// reason in the log.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The relationship types and the namespace of relationship ids, in the transitional and the
// strict form of the format.
constexpr std::string_view kOfficeDocument[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"};
constexpr std::string_view kWorksheet[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet"};
constexpr std::string_view kSharedStrings[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/sharedStrings"};
constexpr std::string_view kCoreProperties[] = {
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
    "http://schemas.openxmlformats.org/officedocument/2006/relationships/metadata/core-properties"};
constexpr std::string_view kRelationshipIds[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};
constexpr std::string_view kDublinCore = "http://purl.org/dc/elements/1.1/";

// Expat puts this character between namespace and local name. It cannot occur in an XML name, so
// the local part is never split by it.
constexpr char kNamespaceSeparator = '|';

template <std::size_t N>
bool IsOneOf(std::string_view text, const std::string_view (&choices)[N])
{
    return std::find(std::begin(choices), std::end(choices), text) != std::end(choices);
}

/// An element or attribute name as the parser reports it: namespace and local name.
struct XmlName {
    // Both views point into the parser's own name string, so they must not be kept after the
    // callback returns.
    std::string_view space;
    std::string_view local;
};

XmlName SplitName(const XML_Char* name)
{
    const std::string_view text(name);
    const std::size_t separator = text.rfind(kNamespaceSeparator);
    if (separator == std::string_view::npos) {
        return {{}, text};
    }
    return {text.substr(0, separator), text.substr(separator + 1)};
}

/// The value of the attribute with that local name (in no namespace unless `spaces` are
/// given); null when absent.
template <std::size_t N = 1>
const XML_Char* FindAttribute(const XML_Char** attributes, std::string_view local,
                              const std::string_view (*spaces)[N] = nullptr)
{
    // Expat passes names and values alternately and ends the list with a null, hence the step of
    // two. The returned value belongs to the parser and has to be copied to outlive the callback.
    for (const XML_Char** it = attributes; *it != nullptr; it += 2) {
        const XmlName name = SplitName(it[0]);
        // An attribute without a prefix is in no namespace, even when its element has a default
        // one, so plain attributes are matched by an empty namespace.
        if (name.local == local && (spaces == nullptr ? name.space.empty() : IsOneOf(name.space, *spaces))) {
            return it[1];
        }
    }
    return nullptr;
}

// std::from_chars does not skip leading white space, and the parsers below insist on using up the
// whole text, so values are trimmed first.
std::string_view TrimXmlSpace(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

/// What one part's parse hands on: elements with their split names and character data.
class XmlPartHandler {
public:
    // One handler serves one parse. Its methods may throw: the expat callbacks catch the exception
    // and Parse throws it again after the parser has returned.
    virtual ~XmlPartHandler() = default;
    virtual void Start(const XmlName& name, const XML_Char** attributes) = 0;
    virtual void End(const XmlName& name) = 0;
    // May be called several times for one run of text, since expat delivers it in pieces. Handlers
    // therefore append and must not assign.
    virtual void Text(std::string_view) {}
};

/// One relationship of a part.
struct Relationship {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
};

// Collects the entries of a .rels part in file order. Elements are matched by local name alone, so
// either form of the format is accepted.
class RelationshipsHandler : public XmlPartHandler {
public:
    std::vector<Relationship> relationships;

    void Start(const XmlName& name, const XML_Char** attributes) override
    {
        if (name.local != "Relationship") {
            return;
        }
        Relationship relationship;
        const XML_Char* id = FindAttribute(attributes, "Id");
        const XML_Char* type = FindAttribute(attributes, "Type");
        const XML_Char* target = FindAttribute(attributes, "Target");
        const XML_Char* mode = FindAttribute(attributes, "TargetMode");
        // Presence is required but the values are not judged here; the target is checked when it
        // is resolved, so an odd entry that nobody follows does no harm.
        if (id == nullptr || type == nullptr || target == nullptr) {
            throw Refusal("a relationship without id, type or target");
        }
        relationship.id = id;
        relationship.type = type;
        relationship.target = target;
        relationship.external = mode != nullptr && std::string_view(mode) == "External";
        relationships.push_back(std::move(relationship));
    }
    void End(const XmlName&) override {}
};

/// The sheets of the workbook part, in its order: name and relationship id.
class WorkbookHandler : public XmlPartHandler {
public:
    explicit WorkbookHandler(std::size_t maxSheets) : m_maxSheets(maxSheets) {}

    std::vector<std::pair<std::string, std::string>> sheets;

    void Start(const XmlName& name, const XML_Char** attributes) override
    {
        if (name.local == "sheets") {
            // A counter and not a flag, so that the end of a nested element of the same name does
            // not close the outer one.
            ++m_inSheets;
        } else if (name.local == "sheet" && m_inSheets > 0) {
            const XML_Char* title = FindAttribute(attributes, "name");
            // The relationship id is the namespaced attribute, usually written r:id. It is matched
            // by namespace, because the prefix is free for the writer to choose.
            const XML_Char* id = FindAttribute(attributes, "id", &kRelationshipIds);
            if (title == nullptr || id == nullptr) {
                throw Refusal("a sheet without name or relationship");
            }
            // Tested before adding, so with a limit of 3 the third sheet is accepted and the
            // fourth refused. Sheets without cells, which are skipped later, count here too.
            if (sheets.size() >= m_maxSheets) {
                throw Refusal("more than " + std::to_string(m_maxSheets) + " sheets");
            }
            sheets.emplace_back(title, id);
        }
    }
    void End(const XmlName& name) override
    {
        if (name.local == "sheets") {
            --m_inSheets;
        }
    }

private:
    std::size_t m_maxSheets;
    int m_inSheets = 0;
};

/// The text of a string item: the text elements of its runs joined, phonetic runs left out.
class StringItemText {
public:
    void Start(const XmlName& name)
    {
        if (name.local == "rPh") {
            // While the count is above zero, text elements are ignored. They belong to the reading
            // aid and would otherwise be mixed into the visible text.
            ++m_phonetic;
        } else if (name.local == "t" && m_phonetic == 0) {
            m_inText = true;
        }
    }
    void End(const XmlName& name)
    {
        if (name.local == "rPh") {
            --m_phonetic;
        } else if (name.local == "t") {
            m_inText = false;
        }
    }
    void Text(std::string_view text)
    {
        if (m_inText) {
            m_text.append(text);
        }
    }
    // Hands out the joined text and leaves the object ready for the next item. Callers also use it
    // just to clear leftovers before an item starts.
    std::string Take()
    {
        m_inText = false;
        m_phonetic = 0;
        return std::exchange(m_text, {});
    }

private:
    std::string m_text;
    bool m_inText = false;
    int m_phonetic = 0;
};

// Appends each finished item to the workbook's texts. A cell refers to its string by position, so
// the deque must be empty when this parse begins.
class SharedStringsHandler : public XmlPartHandler {
public:
    SharedStringsHandler(std::deque<std::string>& texts, std::size_t maxStrings)
        : m_texts(texts), m_maxStrings(maxStrings)
    {
    }

    void Start(const XmlName& name, const XML_Char**) override
    {
        if (name.local == "si") {
            m_inItem = true;
            m_item.Take();
        } else if (m_inItem) {
            m_item.Start(name);
        }
    }
    void End(const XmlName& name) override
    {
        if (name.local == "si" && m_inItem) {
            if (m_texts.size() >= m_maxStrings) {
                throw Refusal("more than " + std::to_string(m_maxStrings) + " shared strings");
            }
            // Items without text are stored too. Leaving one out would shift the index of each
            // string after it.
            m_texts.push_back(m_item.Take());
            m_inItem = false;
        } else if (m_inItem) {
            m_item.End(name);
        }
    }
    void Text(std::string_view text) override
    {
        if (m_inItem) {
            m_item.Text(text);
        }
    }

private:
    std::deque<std::string>& m_texts;
    std::size_t m_maxStrings;
    StringItemText m_item;
    bool m_inItem = false;
};

class CoreHandler : public XmlPartHandler {
public:
    std::string title;

    void Start(const XmlName& name, const XML_Char**) override
    {
        // The namespace is checked as well, so a title element from another vocabulary is not
        // taken.
        if (name.local == "title" && name.space == kDublinCore) {
            m_inTitle = true;
            // Should the title occur more than once, the last one counts.
            title.clear();
        }
    }
    void End(const XmlName& name) override
    {
        if (name.local == "title" && name.space == kDublinCore) {
            m_inTitle = false;
        }
    }
    void Text(std::string_view text) override
    {
        if (m_inTitle) {
            title.append(text);
        }
    }

private:
    bool m_inTitle = false;
};

/// A cell reference such as "AB12"; refused beyond the format's columns and rows.
std::pair<std::uint32_t, std::uint32_t> ParseReference(std::string_view text)
{
    std::uint32_t column = 0;
    std::size_t i = 0;
    // Takes at most four letters, which keeps the sum far from overflow (ZZZZ is 475254). A fifth
    // letter is left to the row number and makes it malformed.
    for (; i < text.size() && i < 4; ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            // Letters are digits of base 26 that run from 1 to 26, with no zero. For "AB12": A
            // gives 1, B gives 1 * 26 + 2 = 28, and the rest is row 12.
            column = column * 26 + std::uint32_t(c - 'A' + 1);
        } else if (c >= 'a' && c <= 'z') {
            column = column * 26 + std::uint32_t(c - 'a' + 1);
        } else {
            break;
        }
    }
    std::uint32_t row = 0;
    const std::string_view digits = text.substr(i);
    const std::from_chars_result result = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    // At least one letter and one digit are needed, with nothing after the digits. A sign fails as
    // well, because from_chars accepts none for an unsigned type, and so does a row too large for
    // 32 bits.
    if (i == 0 || digits.empty() || result.ec != std::errc() ||
        result.ptr != digits.data() + digits.size()) {
        throw Refusal("the cell reference \"" + std::string(text.substr(0, 32)) + "\" is malformed");
    }
    if (column > XlsxReadLimits::kMaxColumn || row == 0 || row > XlsxReadLimits::kMaxRow) {
        throw Refusal("the cell reference \"" + std::string(text.substr(0, 32)) + "\" lies outside the sheet");
    }
    return {column, row};
}

}  // namespace

/// Reads the cells of one worksheet part into the sheet.
class XlsxSheetReader : public XmlPartHandler {
public:
    // sharedStrings is the number of leading entries in texts that came from the shared strings
    // part. cellsLeft is a reference so that one allowance is used up across the sheets of the
    // workbook.
    XlsxSheetReader(XlsxWorksheet& sheet, std::deque<std::string>& texts, std::size_t sharedStrings,
                    std::size_t maxCells, std::size_t& cellsLeft)
        : m_sheet(sheet), m_texts(texts), m_sharedStrings(sharedStrings), m_maxCells(maxCells), m_cellsLeft(cellsLeft)
    {
    }

    void Start(const XmlName& name, const XML_Char** attributes) override
    {
        // Inside a cell, just the value and the inline string matter. Other children, such as a
        // formula, set no flag, so Text drops their characters.
        if (m_inCell) {
            if (name.local == "v") {
                m_inValue = true;
                // Set by the element itself, not by its text, so an empty value element still
                // counts as a value. In a number cell that leads to a refusal, while in a formula
                // string it gives an empty text.
                m_hasValue = true;
            } else if (name.local == "is") {
                m_inInline = true;
                m_hasValue = true;
            } else if (m_inInline) {
                m_inline.Start(name);
            }
        } else if (name.local == "sheetData") {
            m_inData = true;
        } else if (m_inData && name.local == "row") {
            StartRow(attributes);
        } else if (m_inData && name.local == "c") {
            StartCell(attributes);
        }
    }

    void End(const XmlName& name) override
    {
        if (!m_inCell) {
            if (name.local == "sheetData") {
                m_inData = false;
            }
            return;
        }
        if (name.local == "c") {
            EndCell();
        } else if (name.local == "v") {
            m_inValue = false;
        } else if (name.local == "is") {
            m_inInline = false;
        } else if (m_inInline) {
            m_inline.End(name);
        }
    }

    void Text(std::string_view text) override
    {
        if (m_inValue) {
            m_value.append(text);
        } else if (m_inInline) {
            m_inline.Text(text);
        }
    }

private:
    void StartRow(const XML_Char** attributes)
    {
        if (const XML_Char* reference = FindAttribute(attributes, "r")) {
            std::uint32_t row = 0;
            const std::string_view text(reference);
            const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), row);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size() || row == 0 ||
                row > XlsxReadLimits::kMaxRow) {
                throw Refusal("the row number \"" + std::string(text.substr(0, 32)) + "\" is malformed");
            }
            m_row = row;
        } else {
            // A row without a number follows the one before it: after row 5 comes row 6. The first
            // one becomes row 1, as m_row starts at 0.
            ++m_row;
            if (m_row > XlsxReadLimits::kMaxRow) {
                throw Refusal("rows beyond the sheet's last row");
            }
        }
        // Cells without a reference count from the start of the row again, so the first of them
        // lands in column 1.
        m_column = 0;
    }

    void StartCell(const XML_Char** attributes)
    {
        if (const XML_Char* reference = FindAttribute(attributes, "r")) {
            // The cell's own reference decides, even if it names another row than the enclosing
            // element. Finish sorts the cells later, so file order does not matter here.
            std::tie(m_cellColumn, m_cellRow) = ParseReference(reference);
        } else {
            // Without a reference a cell follows the one before it in its row.
            m_cellRow = std::max<std::uint32_t>(m_row, 1);
            m_cellColumn = m_column + 1;
            if (m_cellColumn > XlsxReadLimits::kMaxColumn) {
                throw Refusal("cells beyond the sheet's last column");
            }
        }
        // Remembered for a following cell without a reference: after C3, such a cell goes to
        // column 4.
        m_column = m_cellColumn;
        const XML_Char* type = FindAttribute(attributes, "t");
        // A cell without a type attribute is a number.
        m_type = type != nullptr ? type : "n";
        m_inCell = true;
        m_hasValue = false;
        // The buffers are reused from cell to cell, and m_value may have been moved from, so both
        // are emptied before new text arrives.
        m_value.clear();
        m_inline.Take();
    }

    // Runs when the cell closes, because only then is its text complete. Turns the collected text
    // into a typed cell or refuses the file.
    void EndCell()
    {
        m_inCell = false;
        m_inValue = false;
        m_inInline = false;
        if (!m_hasValue) {
            return;  // formatting alone, or a formula never calculated
        }
        // Cells without a value have returned already and do not use up the allowance. The message
        // names the full limit, since the counter itself has reached zero.
        if (m_cellsLeft == 0) {
            throw Refusal("too many cells: more than " + std::to_string(m_maxCells) + " cells with a value");
        }
        --m_cellsLeft;
        std::vector<XlsxCell>& cells = m_sheet.m_cells;
        // A view of m_value. The branches that move m_value away do not read this view afterwards.
        const std::string_view value = m_value;
        if (m_type == "n") {
            cells.emplace_back(m_cellRow, m_cellColumn, ParseNumber(value));
        } else if (m_type == "s") {
            // Points at the shared string instead of copying it. Appending to the end of a deque
            // does not move its elements, so the address holds while later texts are added.
            cells.emplace_back(m_cellRow, m_cellColumn, XlsxCell::Type::SHARED_STRING, &m_texts[ParseIndex(value)]);
        } else if (m_type == "b") {
            const std::string_view text = TrimXmlSpace(value);
            if (text != "0" && text != "1" && text != "true" && text != "false") {
                throw Refusal("a boolean cell holds \"" + std::string(text.substr(0, 32)) + "\"");
            }
            // The comparison yields a bool and so selects the boolean constructor, not the one for
            // numbers.
            cells.emplace_back(m_cellRow, m_cellColumn, text == "1" || text == "true");
        } else if (m_type == "inlineStr") {
            // Takes the text gathered from the inline element; a plain value element in such a
            // cell is not used. The text types below take m_value as it stands, without trimming.
            AddText(XlsxCell::Type::INLINE_STRING, m_inline.Take());
        } else if (m_type == "str") {
            AddText(XlsxCell::Type::FORMULA_STRING, std::move(m_value));
        } else if (m_type == "e") {
            AddText(XlsxCell::Type::ERROR, std::move(m_value));
        } else if (m_type == "d") {
            AddText(XlsxCell::Type::DATE, std::move(m_value));
        } else {
            throw Refusal("a cell of the unknown type \"" + m_type.substr(0, 32) + "\"");
        }
    }

    // Stores the text behind the shared strings in the same deque and points the cell at it. The
    // text must be appended before its address is taken.
    void AddText(XlsxCell::Type type, std::string text)
    {
        m_texts.push_back(std::move(text));
        m_sheet.m_cells.emplace_back(m_cellRow, m_cellColumn, type, &m_texts.back());
    }

    static double ParseNumber(std::string_view value)
    {
        const std::string_view text = TrimXmlSpace(value);
        double number = 0.0;
        const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text has to be one number: " 1.5 " passes, "12abc" and an empty value do not,
        // and "1e999" is out of range. The finiteness test is needed because from_chars also
        // accepts "inf" and "nan".
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
            !std::isfinite(number)) {
            throw Refusal("a number cell holds \"" + std::string(text.substr(0, 32)) + "\"");
        }
        return number;
    }

    std::size_t ParseIndex(std::string_view value) const
    {
        const std::string_view text = TrimXmlSpace(value);
        std::size_t index = 0;
        const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), index);
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
            index >= m_sharedStrings) {
            throw Refusal("the shared string \"" + std::string(text.substr(0, 32)) + "\" does not exist");
        }
        return index;
    }

    XlsxWorksheet& m_sheet;
    std::deque<std::string>& m_texts;
    std::size_t m_sharedStrings;
    std::size_t m_maxCells;
    std::size_t& m_cellsLeft;
    bool m_inData = false;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
    bool m_hasValue = false;
    std::uint32_t m_row = 0;
    std::uint32_t m_column = 0;
    std::uint32_t m_cellRow = 0;
    std::uint32_t m_cellColumn = 0;
    std::string m_type;
    std::string m_value;
    StringItemText m_inline;
};

namespace {

struct ZipCloser {
    // Discarding closes the archive without writing anything back. Nothing is changed here, and
    // unlike zip_close it cannot fail, which suits a deleter.
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};
struct ParserFreer {
    void operator()(XML_ParserStruct* parser) const noexcept { XML_ParserFree(parser); }
};

/// The parse of one part: the handler's calls, and what stops the parser from inside (the
/// callbacks run in C code, which no exception may cross).
struct ParseState {
    XML_Parser parser = nullptr;
    XmlPartHandler* handler = nullptr;
    std::exception_ptr error;
};

// Records why the parse ends and aborts it for good. Expat may still make a callback or so after
// being stopped, so the first error is kept and not overwritten.
void Stop(ParseState& state, std::exception_ptr error)
{
    if (!state.error) {
        state.error = std::move(error);
    }
    XML_StopParser(state.parser, XML_FALSE);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& state = *static_cast<ParseState*>(data);
    try {
        // The catch-all below takes running out of memory as well as refusals, so each kind of
        // exception reaches Parse unchanged.
        state.handler->Start(SplitName(name), attributes);
    } catch (...) {
        Stop(state, std::current_exception());
    }
}

void XMLCALL OnEnd(void* data, const XML_Char* name)
{
    auto& state = *static_cast<ParseState*>(data);
    try {
        state.handler->End(SplitName(name));
    } catch (...) {
        Stop(state, std::current_exception());
    }
}

void XMLCALL OnText(void* data, const XML_Char* text, int length)
{
    auto& state = *static_cast<ParseState*>(data);
    try {
        // The text has no terminating null; the length is the only bound.
        state.handler->Text(std::string_view(text, std::size_t(length)));
    } catch (...) {
        Stop(state, std::current_exception());
    }
}

/// No part of a workbook has a document type: one is refused before it can declare
/// entities.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    auto& state = *static_cast<ParseState*>(data);
    // The exception is made without being thrown, as this callback is called from C code.
    Stop(state, std::make_exception_ptr(Refusal("a part declares a document type")));
}

/// "xl/worksheets/../sharedStrings.xml" as "xl/sharedStrings.xml"; refused when it leaves
/// the package.
std::string NormalizePartName(std::string_view path)
{
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Dropping empty segments also removes a leading slash, so "/xl/workbook.xml" becomes
        // "xl/workbook.xml", the form used for entry names in the archive.
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // With nothing left to remove, the path would climb above the package root:
            // "xl/../../a.xml" is refused, while "xl/../a.xml" becomes "a.xml".
            if (parts.empty()) {
                throw Refusal("a relationship points outside the package");
            }
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    std::string name;
    for (const std::string_view part : parts) {
        if (!name.empty()) {
            name += '/';
        }
        name.append(part);
    }
    return name;
}

}  // namespace

/// Reads the parts of the package that the workbook needs, in the order they depend on each
/// other, counting every inflated byte against the bound.
class XlsxPackageReader {
public:
    // Opens the archive and settles the byte limit; no part is parsed yet. Limits and workbook are
    // held by reference and must outlive the reader.
    XlsxPackageReader(const std::string& path, const XlsxReadLimits& limits, XlsxWorkbook& workbook)
        : m_limits(limits), m_workbook(workbook)
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(path), error);
        if (error) {
            throw Refusal("cannot read the file: " + error.message());
        }
        // A limit of 0 means that none was given, and one is then derived from the size of the
        // file.
        m_maxBytes = limits.maxInflatedBytes != 0
                         ? limits.maxInflatedBytes
                         : serialization::XmlReadLimits::ForFile(std::uint64_t(size), true).maxDocumentBytes;
        int code = 0;
        // No strict consistency check of the whole archive: some writers' archives fail it.
        // Each entry read is checked (its CRC) and counted against the bound instead.
        m_archive.reset(zip_open(path.c_str(), ZIP_RDONLY, &code));
        if (m_archive == nullptr) {
            zip_error_t zipError;
            zip_error_init_with_code(&zipError, code);
            const std::string text = zip_error_strerror(&zipError);
            zip_error_fini(&zipError);
            throw Refusal("no zip package: " + text);
        }
    }

    // Fills the workbook. The package relationships name the workbook part, and that part's
    // relationships name the strings and sheets, so neither step can be moved ahead of the other.
    void Read()
    {
        const std::vector<Relationship> package = ReadRelationships("");
        const Relationship* document = FindByType(package, kOfficeDocument);
        if (document == nullptr) {
            throw Refusal("the package names no workbook");
        }
        const std::string workbookPart = ResolveTarget("", *document);
        const std::string workbookFolder = GetFolder(workbookPart);
        const std::vector<Relationship> parts = ReadRelationships(workbookPart);

        // Stays 0 when the package has no shared strings part; a cell that refers to a shared
        // string is then refused.
        std::size_t sharedStrings = 0;
        if (const Relationship* strings = FindByType(parts, kSharedStrings)) {
            SharedStringsHandler handler(m_workbook.m_texts, m_limits.maxSharedStrings);
            Parse(ResolveTarget(workbookFolder, *strings), handler);
            // Counted before any sheet is read, because the sheets append their own texts to the
            // same deque.
            sharedStrings = m_workbook.m_texts.size();
        }

        WorkbookHandler sheets(m_limits.maxSheets);
        Parse(workbookPart, sheets);
        std::size_t cellsLeft = m_limits.maxCells;
        for (const auto& [title, id] : sheets.sheets) {
            // The workbook part gives a sheet's name and order, and the relationship with the same
            // id gives the part that holds its cells.
            const auto relationship = std::find_if(parts.begin(), parts.end(),
                                                   [&id = id](const Relationship& r) { return r.id == id; });
            if (relationship == parts.end()) {
                throw Refusal("the sheet \"" + title + "\" has no part");
            }
            if (!IsOneOf(relationship->type, kWorksheet)) {
                // Skipped sheets leave no gap, so a sheet's index counts worksheets and can differ
                // from its position in the workbook part.
                continue;  // a chart sheet or another kind without cells
            }
            auto sheet = std::make_unique<XlsxWorksheet>(title);
            XlsxSheetReader reader(*sheet, m_workbook.m_texts, sharedStrings, m_limits.maxCells, cellsLeft);
            Parse(ResolveTarget(workbookFolder, *relationship), reader);
            sheet->Finish();
            m_workbook.m_sheets.push_back(std::move(sheet));
        }

        if (const Relationship* core = FindByType(package, kCoreProperties)) {
            const std::string corePart = ResolveTarget("", *core);
            // The title is optional: a relationship to an absent part is passed over here, where
            // Parse would refuse the file. A part that exists but is malformed is still refused.
            if (Locate(corePart) >= 0) {
                CoreHandler handler;
                Parse(corePart, handler);
                m_workbook.m_title = std::move(handler.title);
            }
        }
    }

private:
    template <std::size_t N>
    static const Relationship* FindByType(const std::vector<Relationship>& relationships,
                                          const std::string_view (&types)[N])
    {
        const auto it = std::find_if(relationships.begin(), relationships.end(),
                                     [&types](const Relationship& r) { return IsOneOf(r.type, types); });
        // Points into the caller's vector, which must stay alive and unchanged while the result is
        // used.
        return it != relationships.end() ? &*it : nullptr;
    }

    static std::string GetFolder(const std::string& part)
    {
        const std::size_t slash = part.rfind('/');
        // Keeps the trailing slash so that a name can simply be appended: "xl/workbook.xml" gives
        // "xl/", and a part at the root gives an empty folder.
        return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    }

    /// The part a relationship of a part in `folder` points to.
    static std::string ResolveTarget(const std::string& folder, const Relationship& relationship)
    {
        if (relationship.external) {
            throw Refusal("a relationship points outside the package");
        }
        const std::string& target = relationship.target;
        if (target.find("://") != std::string::npos || target.find('\\') != std::string::npos) {
            throw Refusal("a relationship points outside the package");
        }
        // A target with a leading slash counts from the package root, any other from the folder of
        // the part that owns the relationship: "worksheets/sheet1.xml" in "xl/" is
        // "xl/worksheets/sheet1.xml".
        return NormalizePartName(!target.empty() && target.front() == '/' ? target : folder + target);
    }

    /// The relationships of `part` ("" for the package's own); the workbook's are required.
    std::vector<Relationship> ReadRelationships(const std::string& part)
    {
        const std::string folder = GetFolder(part);
        // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels". For the
        // package itself folder and part are both empty, which gives "_rels/.rels".
        const std::string name = folder + "_rels/" + part.substr(folder.size()) + ".rels";
        RelationshipsHandler handler;
        Parse(name, handler);
        // The move is written out because a member of a local object is not moved automatically on
        // return.
        return std::move(handler.relationships);
    }

    zip_int64_t Locate(const std::string& name) const
    {
        // Part names compare without case.
        return zip_name_locate(m_archive.get(), name.c_str(), ZIP_FL_NOCASE);
    }

    // Inflates one part block by block and feeds it to a new parser that calls the handler.
    // Returns after the complete part has been parsed and throws otherwise, in which case the
    // handler may hold partial results.
    void Parse(const std::string& name, XmlPartHandler& handler)
    {
        const zip_int64_t index = Locate(name);
        if (index < 0) {
            throw Refusal("the part \"" + name + "\" is missing");
        }
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0));
        if (file == nullptr) {
            throw Refusal("the part \"" + name + "\" cannot be read: " + zip_strerror(m_archive.get()));
        }
        std::unique_ptr<XML_ParserStruct, ParserFreer> parser(XML_ParserCreateNS(nullptr, kNamespaceSeparator));
        if (parser == nullptr) {
            throw std::bad_alloc();
        }
        // The callbacks reach the handler through this object, so it has to live until the last
        // XML_ParseBuffer call.
        ParseState state;
        state.parser = parser.get();
        state.handler = &handler;
        XML_SetUserData(parser.get(), &state);
        XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
        XML_SetCharacterDataHandler(parser.get(), &OnText);
        XML_SetStartDoctypeDeclHandler(parser.get(), &OnDoctype);
        XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

        constexpr int kBlockBytes = 64 * 1024;
        std::uint64_t entryBytes = 0;
        for (;;) {
            // Reads straight into the parser's own buffer, which saves a copy. The buffer has to
            // be requested again for each block.
            void* block = XML_GetBuffer(parser.get(), kBlockBytes);
            if (block == nullptr) {
                throw std::bad_alloc();
            }
            const zip_int64_t count = zip_fread(file.get(), block, kBlockBytes);
            if (count < 0) {
                throw Refusal("the part \"" + name + "\" is damaged: " + zip_file_strerror(file.get()));
            }
            entryBytes += std::uint64_t(count);
            m_totalBytes += std::uint64_t(count);
            // Checked before the block is parsed, so a part that inflates enormously is stopped at
            // most one block of 64 KiB past the limit. m_totalBytes runs on across the parts of
            // the package.
            if (entryBytes > m_maxBytes || m_totalBytes > m_maxBytes) {
                throw Refusal("the parts inflate beyond " + std::to_string(m_maxBytes) + " bytes");
            }
            // A read of zero bytes marks the end of the entry. That empty block still goes to the
            // parser as the final one, which is how a document that breaks off in the middle is
            // noticed.
            const bool last = count == 0;
            if (XML_ParseBuffer(parser.get(), int(count), last ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR) {
                // An exception saved by a callback comes first: it gives the real reason, while
                // the parser would merely report that parsing was aborted.
                if (state.error) {
                    std::rethrow_exception(state.error);
                }
                throw Refusal("the part \"" + name + "\" is no XML document: " +
                              XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
                              std::to_string(XML_GetCurrentLineNumber(parser.get())));
            }
            if (last) {
                break;
            }
        }
    }

    const XlsxReadLimits& m_limits;
    XlsxWorkbook& m_workbook;
    std::unique_ptr<zip_t, ZipCloser> m_archive;
    std::uint64_t m_maxBytes = 0;
    std::uint64_t m_totalBytes = 0;
};

XlsxWorkbook::XlsxWorkbook(const std::string& path, const XlsxReadLimits& limits)
{
    try {
        // The reader is a temporary, so the archive is closed again as soon as reading ends,
        // whether it succeeds or throws.
        XlsxPackageReader(path, limits, *this).Read();
    } catch (const Refusal& refusal) {
        MW_LOG(utils::Severity::Warning) << "Not a readable workbook: " << path << ": " << refusal.what();
        // The reason goes with the exception, so that the message box can say it too.
        MW_THROW(Exception(ExceptionCode::UNKNOWN_FORMAT, refusal.what()));
    }
}

XlsxWorkbook::~XlsxWorkbook() = default;

const XlsxWorksheet& XlsxWorkbook::GetSheet(std::size_t index) const
{
    // Indexes count from 0 over the worksheets that were loaded, so with 2 of them an index of 2
    // throws. The reference is valid as long as the workbook lives.
    if (index >= m_sheets.size()) {
        throw std::out_of_range("no sheet " + std::to_string(index) + " in a workbook of " +
                                std::to_string(m_sheets.size()));
    }
    return *m_sheets[index];
}

}  // namespace mw::importexport
