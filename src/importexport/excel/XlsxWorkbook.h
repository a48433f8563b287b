#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mw::importexport {

/// Bounds of reading one workbook. Workbooks come from anywhere: a few kilobytes of zip can
/// inflate to gigabytes, and a sheet can claim any number of cells. The reader counts the
/// bytes it really inflates and fails as soon as a bound is passed, before the memory is
/// spent.
struct XlsxReadLimits {
    /// Sheets of one workbook.
    std::size_t maxSheets = 1024;
    /// Cells with a value, over all sheets of one workbook (16 bytes each).
    std::size_t maxCells = std::size_t(8) << 20;
    /// Entries of the shared-string table.
    std::size_t maxSharedStrings = std::size_t(4) << 20;
    /// Inflated bytes of one entry and of all entries read together; zero takes the bound of
    /// a compressed file of the workbook's size (as project files have it).
    std::uint64_t maxInflatedBytes = 0;

    /// The format's own bounds of a cell reference.
    static constexpr std::uint32_t kMaxRow = 1048576;
    static constexpr std::uint32_t kMaxColumn = 16384;
};

/// One cell with a value. Rows and columns are 1-based, as the sheet shows them.
class XlsxCell {
public:
    enum class Type : std::uint8_t {
        NUMBER,
        BOOLEAN,
        SHARED_STRING,
        INLINE_STRING,
        FORMULA_STRING,
        ERROR,
        DATE,
    };

    XlsxCell(std::uint32_t row, std::uint32_t column, double number);
    XlsxCell(std::uint32_t row, std::uint32_t column, bool value);
    /// Does not take ownership: the text belongs to the workbook.
    XlsxCell(std::uint32_t row, std::uint32_t column, Type type, const std::string* text);

    std::uint32_t GetRow() const noexcept { return m_row; }
    std::uint32_t GetColumn() const noexcept { return m_column; }
    Type GetType() const noexcept { return m_type; }
    /// The value of a NUMBER cell, 0 for every other type.
    double GetNumber() const noexcept;
    /// A number as its shortest decimal that reads back to the same value (C locale),
    /// booleans as "TRUE" and "FALSE", every other type as its text.
    std::string ToString() const;

private:
    std::uint32_t m_row;
    std::uint16_t m_column;
    Type m_type;
    union {
        double m_number;
        const std::string* m_text;
    };
};

/// The cells of one worksheet, in row order and within a row in column order.
class XlsxWorksheet {
public:
    explicit XlsxWorksheet(std::string title);

    const std::string& GetTitle() const noexcept { return m_title; }
    /// The highest row and column of a cell with a value; 1 for an empty sheet. The
    /// sheet's own dimension element may say anything and is not read.
    std::uint32_t GetHighestRow() const noexcept { return m_highestRow; }
    std::uint32_t GetHighestColumn() const noexcept { return m_highestColumn; }
    /// The cell at (column, row); null when it has no value. Row 0 or column 0 is no cell
    /// reference and fails with std::invalid_argument.
    const XlsxCell* FindCell(std::uint32_t column, std::uint32_t row) const;
    bool HasCell(std::uint32_t column, std::uint32_t row) const { return FindCell(column, row) != nullptr; }
    const std::vector<XlsxCell>& GetCells() const noexcept { return m_cells; }
    /// The cells of the rows from `firstRow` to `lastRow` inclusive, in the same order;
    /// empty when no row of the range has one.
    std::span<const XlsxCell> GetCells(std::uint32_t firstRow, std::uint32_t lastRow) const;

private:
    friend class XlsxSheetReader;
    friend class XlsxPackageReader;

    /// Sorts what the reader appended, keeps the last of cells with the same reference and
    /// builds the row index.
    void Finish();

    struct RowSpan {
        std::uint32_t row;
        std::uint32_t begin;
        std::uint32_t end;
    };

    std::string m_title;
    std::vector<XlsxCell> m_cells;
    std::vector<RowSpan> m_rows;
    std::uint32_t m_highestRow = 1;
    std::uint32_t m_highestColumn = 1;
};

/// A workbook read whole from an .xlsx file (Office Open XML, transitional or strict): the
/// worksheets in the workbook's order with their cells and the title of the document's core
/// properties. Chart sheets are left out. A file that is no readable workbook, or passes a
/// bound of `limits`, throws importexport::Exception UNKNOWN_FORMAT.
class XlsxWorkbook {
public:
    /// `path` is UTF-8 text.
    explicit XlsxWorkbook(const std::string& path, const XlsxReadLimits& limits = {});
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;
    ~XlsxWorkbook();

    std::size_t GetSheetCount() const noexcept { return m_sheets.size(); }
    /// An index beyond the last sheet fails with std::out_of_range.
    const XlsxWorksheet& GetSheet(std::size_t index) const;
    /// A title that is present and not empty.
    bool HasTitle() const noexcept { return !m_title.empty(); }
    const std::string& GetTitle() const noexcept { return m_title; }

private:
    friend class XlsxPackageReader;

    std::vector<std::unique_ptr<XlsxWorksheet>> m_sheets;
    /// The texts that string cells point to: the shared strings first, then the others.
    std::deque<std::string> m_texts;
    std::string m_title;
};

}  // namespace mw::importexport
